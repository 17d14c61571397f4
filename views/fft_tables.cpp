// The spectrum layer's process-wide tables and axis arithmetic.
#include "views/fft_tables.h"

#include "engine/numeric_helpers.h"
#include "engine/spectrum_analyser.h"

#include <chrono>
#include <cmath>

// The x position of each spectrum layout entry, filled by ensureBinAxis.
float fft_bin_x[FFT_LEVEL_ENTRIES_MAX];
float fft_bin_y[FFT_LEVEL_ENTRIES_MAX];
// For each pixel, the index of the first entry whose x is at or past that pixel. Pixels past the
// last entry get the entry count.
std::vector<int32_t> fft_pixel_bin;
juce::Rectangle<int> spectro_hover_rect;
int32_t fft_bin_flash = 0;
int64_t fft_bin_flash_start_ms = 0;
TFFT_SCALE_TABLES fft_scales;

namespace
{
    constexpr float LN2 = 0.6931472f;

    // What fft_bin_x was built for besides the area: the engine invalidates the area on a
    // reconfiguration, but a restored state block may change Enhance Bass or the low end
    // without one, and a stale axis would draw every curve at the wrong frequencies.
    struct TAXIS_KEY
    {
        int32_t size = 0;
        uint8_t enhance = 0;
        float lo = 0.0f;
        float left = 0.0f;
        float width = 0.0f;
        bool operator== (const TAXIS_KEY& o) const noexcept
        {
            return size == o.size && enhance == o.enhance && lo == o.lo && left == o.left && width == o.width;
        }
    };
    TAXIS_KEY built_key;
    TAXIS_KEY pixel_key;
    // -1 forces the pixel map to be rebuilt on its next request.
    int pixel_width = -1;

    // Fills fft_scales once, while this file's statics are initialised.
    [[maybe_unused]] const bool scales_built = [] { buildScaleTables(); return true; }();
}

int64_t fftFlashClockMs() noexcept
{
    using namespace std::chrono;
    // The steady clock only moves forward, so elapsed times never go negative through clock
    // changes.
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

void armBinGridFlash() noexcept
{
    fft_bin_flash = 1;
    fft_bin_flash_start_ms = fftFlashClockMs();
}

float binFlashStrength (double elapsedMs) noexcept
{
    if (! std::isfinite (elapsedMs))
        return 0.0f;
    // Full strength for the first 500 ms, then a linear fall to 0 at 1000 ms; for example, 750 ms
    // gives 0.5.
    return (float) juce::jlimit (0.0, 1.0, 1.0 - (elapsedMs - 500.0) / 500.0);
}

juce::Rectangle<float> stretchByRange (juce::Rectangle<float> area, double start, double end) noexcept
{
    const double span = end - start;
    if (! std::isfinite (span) || ! std::isfinite (start) || span <= 0.0)
        return { area.getX(), area.getY(), 0.0f, area.getHeight() };
    // The area is stretched so that the window start..end fills it. With width 400, start 0.25 and
    // end 0.75, w is 800 and x moves left by 200.
    const double w = area.getWidth() / span;
    // Results under one pixel wide, or NaN, collapse to zero width.
    if (! (w >= 1.0))
        return { area.getX(), area.getY(), 0.0f, area.getHeight() };
    return { (float) (area.getX() - start * w), area.getY(), (float) w, area.getHeight() };
}

double remapThroughRange (double u, double start, double end) noexcept
{
    return start + u * (end - start);
}

TFFT_AXIS TFFT_AXIS::current (juce::Rectangle<float> area) noexcept
{
    TFFT_AXIS a;
    a.left = area.getX();
    a.width = area.getWidth();
    // Each setting is forced into a usable value. The size is clamped, the lowest bin is at least
    // 1e-5, and the sample rate falls back to 44100 when it is invalid.
    a.size = juce::jlimit (1 << FFT_ORDER_MIN, FFT_SIZE_MAX, (int) fft_size);
    a.enhance = fft_enhance_bass != 0 ? 1 : 0;
    a.entries = TSpectrum::layoutLength (a.size, a.enhance != 0);
    a.lo = std::isfinite (fft_lowest_bin) ? std::max (fft_lowest_bin, 1e-5f) : 1e-5f;
    a.rate = std::isfinite (fft_sample_rate) && fft_sample_rate > 0.0 ? fft_sample_rate : 44100.0;
    // The lowest frequency is the bin width times lo. For example, 48000 / 4096 * 1 gives about
    // 11.72 Hz.
    a.lo_hz = std::max ((float) (a.rate / a.size) * a.lo, 1e-5f);
    a.nyquist = (float) (a.rate * 0.5);
    return a;
}

float TFFT_AXIS::entryBin (int j) const noexcept
{
    if (enhance == 0)
        return (float) j;
    const int z = size / 32;
    // With Enhance Bass the first size/32 entries step by half bins, then the steps become whole
    // bins with no jump. For size 1024, entry 31 is 15.5 and entry 32 is 32 - 16 = 16.
    return j < z ? (float) j * 0.5f : (float) (j - size / 64);
}

float TFFT_AXIS::binToX (float bin) const noexcept
{
    const float range = fastLog2 ((float) (size / 2) / lo);
    if (! (range > 0.0f))
        return left;
    // LN2 cancels in the ratio. Bin lo maps to left and bin size/2 maps to left + width.
    return left + width * (fastLog2 (bin / lo) * LN2) / (range * LN2);
}

float TFFT_AXIS::hzToX (float hz) const noexcept
{
    const float range = fastLog2 (nyquist / lo_hz);
    if (! (range > 0.0f))
        return left;
    // With lo_hz 10 and nyquist 20480, the ratio is 2^11, so 320 Hz, at 2^5 above lo_hz, lands
    // 5/11 of the way across.
    return left + width * fastLog2 (hz / lo_hz) / range;
}

float TFFT_AXIS::fractionToHz (float u) const noexcept
{
    // This is the inverse of hzToX, taking a fraction of the width back to a frequency on the same
    // log scale.
    return lo_hz * fastExp (fastLog2 (nyquist / lo_hz) * LN2 * u);
}

float TFFT_AXIS::binHz() const noexcept
{
    const float hz = (float) (rate / size);
    // Enhance Bass halves the bin width, matching entryBin's half steps.
    return enhance != 0 ? hz * 0.5f : hz;
}

bool ensureBinAxis (const TFFT_AXIS& axis, juce::Rectangle<int> area, bool pixelBins, int pixelWidth)
{
    if (axis.width <= 0.0f || area.getWidth() <= 0)
        return false;

    const TAXIS_KEY key { axis.size, axis.enhance, axis.lo, axis.left, axis.width };
    const int entries = juce::jlimit (0, FFT_LEVEL_ENTRIES_MAX, axis.entries);
    // The table is rebuilt when the area's horizontal span moves or anything in the key changes,
    // and the pixel map is then marked stale.
    const bool stale = area.getX() != fft_axis_cache.getX() || area.getRight() != fft_axis_cache.getRight()
                       || ! (key == built_key);
    if (stale)
    {
        for (int j = 0; j < entries; ++j)
            fft_bin_x[j] = axis.binToX (axis.entryBin (j));
        fft_axis_cache = area;
        built_key = key;
        pixel_width = -1;
    }

    // The pixel map is rebuilt only when asked for, and only after a width or key change.
    if (pixelBins && (pixel_width != pixelWidth || ! (pixel_key == key)))
    {
        pixelWidth = std::max (0, pixelWidth);
        fft_pixel_bin.resize ((size_t) pixelWidth + 1);
        int j = 0;
        // One forward pass over j maps every pixel; it relies on fft_bin_x rising with j.
        for (int px = 0; px <= pixelWidth; ++px)
        {
            while (j < entries && fft_bin_x[j] < (float) px)
                ++j;
            fft_pixel_bin[(size_t) px] = j;
        }
        pixel_width = pixelWidth;
        pixel_key = key;
    }
    return true;
}

void buildScaleTables()
{
    static const float simpleHz[4] = { 100.0f, 1000.0f, 10000.0f, 20000.0f };
    static const char* simpleLabels[4] = { "100", "1k", "10k", "20k" };
    static const char* detailLabels[29] = { "10", "20", "30", "40", "", "60", "", "", "",
                                            "100", "200", "300", "400", "", "600", "", "", "",
                                            "1k", "2k", "3k", "4k", "", "6k", "", "", "",
                                            "10k", "20k" };
    static const float simpleDb[14] = { 24, 12, 6, 3, 0, -3, -6, -12, -24, -36, -48, -60, -80, -100 };

    for (int i = 0; i < 4; ++i)
    {
        fft_scales.simple_hz[i] = simpleHz[i];
        fft_scales.simple_labels[i] = simpleLabels[i];
    }
    int n = 0;
    // This gives 10..90, 100..900 and 1000..9000, which is 27 values. 10k and 20k bring the total
    // to 29.
    for (float decade = 10.0f; decade <= 1000.0f; decade *= 10.0f)
        for (int k = 1; k <= 9; ++k)
            fft_scales.detail_hz[n++] = decade * (float) k;
    fft_scales.detail_hz[n++] = 10000.0f;
    fft_scales.detail_hz[n++] = 20000.0f;
    for (int i = 0; i < 29; ++i)
        fft_scales.detail_labels[i] = detailLabels[i];
    for (int i = 0; i < 14; ++i)
        fft_scales.simple_db[i] = simpleDb[i];
    const float detailTop[8] = { 24, 18, 12, 6, 3, 0, -3, -6 };
    for (int i = 0; i < 8; ++i)
        fft_scales.detail_db[i] = detailTop[i];
    // The marks run from -12 down to -120 in 6 dB steps, which with the 8 above makes 27.
    for (int i = 0; i < 19; ++i)
        fft_scales.detail_db[8 + i] = -12.0f - 6.0f * (float) i;
}
