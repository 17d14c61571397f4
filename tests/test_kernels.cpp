// Interpolation kernels, their tables, labels and the position clamp.
#include "engine/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
const TInterpolator all_kernels[INTERPOLATION_MODES] = {
    interpolateNearest, interpolateLinear, interpolateCubic, interpolateBiquadratic, interpolateLanczos, interpolateSinc,
};

std::vector<float> randomSamples (size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-1.0f, 1.0f);
    std::vector<float> samples (count);
    for (auto& s : samples)
        s = value (random);
    return samples;
}
}

TEST (Kernel, TablesHaveTheirShape)
{
    const auto& tables = getKernelTables();
    EXPECT_EQ (tables.sinc_table[1600], 1.0f);
    EXPECT_EQ (tables.lanczos_table[800], 1.0f);
    EXPECT_NEAR (tables.sinc_table[0], 0.0f, 1e-7f);
    EXPECT_NEAR (tables.sinc_table[3200], 0.0f, 1e-7f);
    EXPECT_NEAR (tables.lanczos_table[0], 0.0f, 1e-7f);
    EXPECT_NEAR (tables.lanczos_table[1600], 0.0f, 1e-7f);
    for (int j = 0; j < SINC_TABLE_SIZE; ++j)
        EXPECT_NEAR (tables.sinc_table[j], tables.sinc_table[SINC_TABLE_SIZE - 1 - j], 1e-6f) << j;
    for (int j = 0; j < LANCZOS_TABLE_SIZE; ++j)
        EXPECT_NEAR (tables.lanczos_table[j], tables.lanczos_table[LANCZOS_TABLE_SIZE - 1 - j], 1e-6f) << j;
    // zero at every whole sample distance but the centre
    for (int m = 1; m <= 15; ++m)
        EXPECT_NEAR (tables.sinc_table[1600 + 100 * m], 0.0f, 1e-6f) << m;
    for (int m = 1; m <= 7; ++m)
        EXPECT_NEAR (tables.lanczos_table[800 + 100 * m], 0.0f, 1e-6f) << m;
    // half a sample: Hann window 0.5 + 0.5 cos(pi / 32) times 2 / pi
    EXPECT_NEAR (tables.sinc_table[1650], (0.5 + 0.5 * std::cos (3.14159265358979 / 32)) * 2 / 3.14159265358979, 1e-7);

    float rebuilt[SINC_TABLE_SIZE];
    buildSincTable (rebuilt);
    EXPECT_EQ (0, std::memcmp (rebuilt, tables.sinc_table, sizeof rebuilt));
}

TEST (Kernel, LabelsAndModes)
{
    const char* const labels[] = { "No interpolation", "Linear", "Cubic ", "Bi-quadratic", "Lanczos", "Sinc" };
    for (int mode = 0; mode < INTERPOLATION_MODES; ++mode)
    {
        EXPECT_EQ (std::string (interpolation_labels[mode]), labels[mode]);
        EXPECT_EQ (getInterpolator (mode), all_kernels[mode]);
    }
    for (int mode : { -1, 6, 100, std::numeric_limits<int>::min() })
        EXPECT_EQ (getInterpolator (mode), interpolateNearest) << mode;
}

TEST (Kernel, IntegerPositionsReturnTheSample)
{
    const int32_t n = 64;
    const auto samples = randomSamples (n + 1, 1);
    for (int mode = 0; mode < INTERPOLATION_MODES; ++mode)
        for (int32_t i = 1; i < n - 1; ++i)
            EXPECT_NEAR (all_kernels[mode] ((float) i, samples.data(), n), samples[(size_t) i], 1e-6f)
                << interpolation_labels[mode] << " at " << i;

    // the windowed kernels return the sample itself, bit for bit, within 1e-7 of a whole position
    for (auto kernel : { interpolateLanczos, interpolateSinc })
        for (float position : { 0.0f, 5.0f, 17.0f, 32.0f, 40.00000001f })
            EXPECT_EQ (kernel (position, samples.data(), n), samples[(size_t) position]) << position;
}

TEST (Kernel, StraightLinesStayStraight)
{
    const int32_t n = 100;
    std::vector<float> line (n + 1);
    for (int32_t i = 0; i <= n; ++i)
        line[(size_t) i] = 0.25f - 0.0125f * i;
    auto expected = [] (float position) { return 0.25f - 0.0125f * position; };

    for (float position : { 0.3f, 1.5f, 10.25f, 50.75f, 97.9f })
    {
        EXPECT_NEAR (interpolateLinear (position, line.data(), n), expected (position), 1e-6f) << position;
        // below 1 the cubic and bi-quadratic kernels repeat sample 0 as their left neighbour
        if (position >= 1.0f)
        {
            EXPECT_NEAR (interpolateCubic (position, line.data(), n), expected (position), 1e-6f) << position;
            EXPECT_NEAR (interpolateBiquadratic (position, line.data(), n), expected (position), 1e-6f) << position;
        }
    }
    // the bi-quadratic kernel keeps a straight line whichever window it takes, also on a bend
    std::vector<float> bend { 0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f };
    EXPECT_NEAR (interpolateBiquadratic (4.5f, bend.data(), 6), 2.5f, 1e-6f);   // window stays
    EXPECT_NEAR (interpolateBiquadratic (2.5f, bend.data(), 6), 0.5f, 1e-6f);   // window moves right
}

TEST (Kernel, EdgesOfTheTrace)
{
    const std::vector<float> s { 0.5f, -0.25f, 0.75f, 0.125f, -1.0f, 0.375f };
    const int32_t n = 5;   // highest index the cubic and bi-quadratic kernels read

    const struct { float position; float expected; } linear[] = {
        { -3.0f, 0.5f }, { 0.0f, 0.5f }, { 0.5f, 0.125f }, { 3.5f, -0.4375f }, { 4.0f, -1.0f }, { 4.5f, -1.0f }, { 9.0f, -1.0f },
    };
    for (const auto& c : linear)
        EXPECT_FLOAT_EQ (interpolateLinear (c.position, s.data(), n), c.expected) << c.position;

    auto catmullRom = [] (double p0, double p1, double p2, double p3, double t) {
        return p1 + 0.5 * t * ((p2 - p0) + t * ((2 * p0 - 5 * p1 + 4 * p2 - p3) + t * (3 * (p1 - p2) + p3 - p0)));
    };
    // i = 0 uses sample 0 as p0 and p1; i = n - 1 reads sample n as p2 and p3
    EXPECT_FLOAT_EQ (interpolateCubic (0.25f, s.data(), n), (float) catmullRom (s[0], s[0], s[1], s[2], 0.25));
    EXPECT_FLOAT_EQ (interpolateCubic (4.5f, s.data(), n), (float) catmullRom (s[3], s[4], s[5], s[5], 0.5));
    EXPECT_FLOAT_EQ (interpolateCubic (5.0f, s.data(), n), s[5]);

    // the whole trace: a position in its last interval reads the last sample but one
    std::vector<float> trace (960000);
    for (size_t i = 0; i < trace.size(); ++i)
        trace[i] = (float) (i % 1000) * 1.0e-3f;
    EXPECT_EQ (interpolateLinear (959998.5f, trace.data(), 959999), trace[959998]);
}

TEST (Kernel, WindowedKernelsWrapAndAreNotNormalised)
{
    const auto& tables = getKernelTables();

    // 33 samples of 1.0 read between two samples: the unnormalised weights sum to about 1.0001
    std::vector<float> ones (33, 1.0f);
    const float sum = interpolateSinc (17.4f, ones.data(), 33);
    EXPECT_NE (sum, 1.0f);
    EXPECT_NEAR (sum, 1.0001f, 2e-4f);

    // at 0.5 in a ring of 33 the taps k = -15..-1 read slots 18..32, k = 0..15 slots 0..15
    for (int32_t slot = 0; slot < 33; ++slot)
    {
        std::vector<float> impulse (33, 0.0f);
        impulse[(size_t) slot] = 1.0f;
        const int32_t k = slot <= 15 ? slot : slot - 33;
        const float expected = (slot == 16 || slot == 17)
                                   ? 0.0f
                                   : tables.sinc_table[(int) (100.0 * (0.5 - k) + 1600.0)];
        EXPECT_EQ (interpolateSinc (0.5f, impulse.data(), 33), expected) << slot;
    }

    // Lanczos: 15 taps from the a = 8 table by the distance truncated to 0.01
    const auto samples = randomSamples (40, 7);
    double expected = 0;
    for (int k = -7; k <= 7; ++k)
        expected += (double) tables.lanczos_table[(int) (100.0 * ((double) 0.37f - k) + 800.0)] * samples[(size_t) (20 + k)];
    EXPECT_FLOAT_EQ (interpolateLanczos (20.37f, samples.data(), 40), (float) expected);
}

TEST (Kernel, ClampKeepsEveryKernelInsideTheTrace)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct { double position; int32_t count; float expected; } cases[] = {
        { -5.0, 100, 0.0f }, { 12.5, 100, 12.5f }, { 99.0, 100, 99.0f }, { 150.0, 100, 99.0f },
        { 2.0e6, 960000, 959999.0f }, { 959998.75, 960000, 959998.75f }, { 31.6, 33, 31.6f }, { 32.6, 33, 32.0f }, { 40.0, 33, 32.0f },
        { std::numeric_limits<double>::quiet_NaN(), 100, 0.0f }, { inf, 100, 0.0f }, { -inf, 100, 0.0f },
        { 5.0, 0, 0.0f }, { 5.0, 1, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (clampKernelPosition (c.position, c.count), c.expected) << c.position << " in " << c.count;

    // every kernel, fed clamped positions from far outside, reads only the trace (n + 1 samples)
    const int32_t count = 50;
    const auto samples = randomSamples (count, 3);
    for (int mode = 0; mode < INTERPOLATION_MODES; ++mode)
        for (double position : { -1.0e9, -0.5, 48.3, 49.0, 49.99, 1.0e9 })
        {
            const float value = all_kernels[mode] (clampKernelPosition (position, count), samples.data(), count - 1);
            EXPECT_TRUE (std::isfinite (value)) << interpolation_labels[mode] << " " << position;
        }
}
