// Sweeps shorter than a block: in free-Hz mode at 220 Hz a sweep is about 218 samples at
// 48 kHz, so one 512-sample block wraps the sweep two or three times. The traces must
// still hold the tone, and the spectrum of the same input must not depend on the sweep.
#include <gtest/gtest.h>

#include "engine/processor.h"
#include "tests/fixture.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{
    constexpr double RATE = 48000.0;
    constexpr int BLOCK = 512;

    // The demo's tone: 440 Hz with its third and seventh harmonics.
    double tone (int64_t n)
    {
        const double phase = 2.0 * juce::MathConstants<double>::pi * 440.0 * (double) n / RATE;
        return 0.4 * std::sin (phase) + 0.1 * std::sin (3.0 * phase) + 0.05 * std::sin (7.0 * phase);
    }

    struct SweepRig
    {
        TTEST_HOME home = redirectHome (false, false);
        TSOUND_STORE& s = *getSoundStore();
        TFAKE_PLAY_HEAD head;
        std::unique_ptr<TrelvikAudioProcessor> processor = std::make_unique<TrelvikAudioProcessor>();
        int64_t played = 0;

        SweepRig (float hz, bool secure)
        {
            head.startFromRest (s);
            processor->setPlayHead (&head);
            processor->prepareToPlay (RATE, BLOCK);
            s.slots[0].editor_shown = 1;
            s.editor_tracker.countOpen();
            s.secure_summing = secure ? 1 : 0;
            s.channel_mode = 0;
            s.fft.show_fft = 1;
            s.fft.analysers[0].draw_flags[0] = 1;
            s.fft.sum_analyser.draw_flags[0] = 1;
            s.free_hz_mode = 1;
            s.auto_hz.mode = 0;
            s.free_hz = hz;
            s.setTempo (hz * 60.0, true, false);
            s.fft.analysers[0].clear();
            s.fft.sum_analyser.clear();
        }

        ~SweepRig() { s.free_hz_mode = 0; }

        void play (int blocks)
        {
            juce::AudioBuffer<float> in (2, BLOCK);
            juce::MidiBuffer midi;
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < BLOCK; ++i)
                {
                    const auto v = (float) tone (played + i);
                    in.setSample (0, i, v);
                    in.setSample (1, i, 0.8f * v);
                }
                processor->processBlock (in, midi);
                head.advance (BLOCK, RATE);
                played += BLOCK;
            }
        }
    };

    // Level curve of an analyser in dB, entry by entry.
    std::vector<double> levelsDb (const TSpectrum& analyser)
    {
        std::vector<double> db;
        for (int k = 0; k < TSpectrum::layoutLength (fft_size, false); ++k)
            db.push_back (analyser.average[0][k] * (fft_max_db - fft_min_db) + fft_min_db);
        return db;
    }

    double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
    {
        double worst = 0.0;
        for (size_t k = 0; k < std::min (a.size(), b.size()); ++k)
            worst = std::max (worst, std::abs (a[k] - b[k]));
        return worst;
    }

    struct TSWEEP_RUN
    {
        std::vector<double> position, sum;
    };

    // Two seconds of the tone at a free frequency: the level curves of the position and the sum.
    TSWEEP_RUN runTone (float hz, bool secure, int channelMode)
    {
        SweepRig rig (hz, secure);
        rig.s.channel_mode = channelMode;
        rig.play (200);
        return { levelsDb (rig.s.fft.analysers[0]), levelsDb (rig.s.fft.sum_analyser) };
    }
}

TEST (ShortSweepCapture, TracesHoldTheToneWhateverTheSweep)
{
    // The tone repeats every 2 sweeps at 220 Hz (and 220 times in a 2 Hz sweep), so index j
    // holds the tone at sample j, up to the half-sample rounding of the ring index.
    for (float hz : { 220.0f, 2.0f })
        for (bool secure : { true, false })
        {
            SweepRig rig (hz, secure);
            rig.play (100);
            const int sweep = (int) rig.s.dur.sweep_samples;
            ASSERT_EQ (sweep, (int) (RATE / hz));
            for (int block : { 1, 0 })   // the position and the sum
                for (int j = 0; j < std::min (sweep, 2000); ++j)
                {
                    ASSERT_NEAR (rig.s.traces[block][0][j], tone (j), 0.035) << hz << " Hz, block " << block << ", index " << j << ", secure " << secure;
                    ASSERT_NEAR (rig.s.traces[block][1][j], 0.8 * tone (j), 0.035) << hz << " Hz, block " << block << ", index " << j << ", secure " << secure;
                }
        }
}

TEST (ShortSweepCapture, SpectrumDoesNotDependOnTheSweep)
{
    // The same input at a short sweep and at a 24000-sample one: the position's and the sum's
    // level curves agree. The sum is read back from the traces at its ring index, which a
    // block that wraps the sweep has already written again with later samples: at 220 Hz
    // (218 samples) always, at 80 Hz (600 samples) with secure summing, one block behind.
    for (float hz : { 220.0f, 80.0f })
        for (bool secure : { true, false })
            for (int channelMode : { 0, 4 })
            {
                const auto shortSweep = runTone (hz, secure, channelMode);
                const auto longSweep = runTone (2.0f, secure, channelMode);
                EXPECT_LT (largestDifference (shortSweep.position, longSweep.position), 1.0) << hz << " Hz, secure " << secure << ", channels " << channelMode;
                EXPECT_LT (largestDifference (shortSweep.sum, longSweep.sum), 1.0) << hz << " Hz, secure " << secure << ", channels " << channelMode;
            }
}
