// One audio thread runs frames, columns and the merge without pause while the message
// thread reconfigures the analysers a few hundred times. Meant for the sanitizer builds:
// every rebuild must hold the frames off (docs/threads.md), so neither a data race nor a
// use of freed or resized memory may show.
#include "engine/sound_store.h"
#include "tests/fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace
{
// One block of 256 samples into two positions and the sum, with their frames.
void runBlock (TSOUND_STORE& s, juce::Random& random, int& index, int frameLength, std::atomic<int>& frames)
{
    for (int i = 0; i < 256; ++i, ++index)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        for (auto* analyser : { &s.fft.analysers[0], &s.fft.analysers[1], &s.fft.sum_analyser })
        {
            const int write = positiveModulo (analyser->ring_write, fft_size);
            analyser->input_ring[0][write] = x;
            analyser->input_ring[1][write] = -x;
            analyser->ring_write = (write + 1) % fft_size;
            analyser->column = (index % 16384) / frameLength;
        }
        if (index % frameLength == 0)
        {
            s.fft.analysers[0].runFrame (false, true, 0.5f);
            s.fft.analysers[1].runFrame (true, false, -1.0f);
            s.fft.sum_analyser.runFrame (false, false, -1.0f);
            s.spectro_merge.mergeColumn();
            if (index % (frameLength * 64) == 0)
                requestSpectrogramResize (s);   // a tempo change
            frames.fetch_add (1);
        }
    }
}

// The audio side as the block capture drives it: ring writes under a use of the
// hand-over, a frame every frame_length samples, the column index, the merge.
void audioLoop (TSOUND_STORE& s, std::atomic<bool>& stop, std::atomic<int>& frames, std::atomic<int>& skipped)
{
    juce::Random random (3);
    const int frameLength = s.fft.frame_length;
    int index = 0;
    while (! stop.load())
    {
        bool granted;
        {
            THANDOVER_USE use (fft_handover);
            granted = use.granted();
            if (granted)
                runBlock (s, random, index, frameLength, frames);
        }
        if (! granted)
        {
            // A real audio thread comes back a block later, outside its use of the hand-over.
            skipped.fetch_add (1);
            std::this_thread::sleep_for (std::chrono::microseconds (50));
        }
    }
}
}

TEST (AnalyserStress, ReconfigurationWhileFramesRun)
{
    TTEST_HOME home = redirectHome (false, false);
    TSOUND_STORE& s = *getSoundStore();
    for (int p : { 0, 1 })
    {
        s.slots[p].in_use = 1;
        s.slots[p].enabled = 1;
    }
    s.fft.show_fft = 1;
    s.fft.spectro.show = 1;
    s.fft.spectro.scroll = 1;
    s.view.mode = 1;
    s.merge_spectrograms = 1;
    s.fft.frame_length = 256;
    s.resizeSpectrograms (0);
    markSpectraToDraw (s);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 }, skipped { 0 };
    std::thread audio ([&] { audioLoop (s, stop, frames, skipped); });

    juce::Random random (11);
    constexpr int changes = 300;
    for (int n = 0; n < changes; ++n)
    {
        switch (n % 7)
        {
            case 0: setFftOrder (s.fft, 10 + random.nextInt (6)); break;
            case 1: setFftWindow (random.nextInt (8)); break;
            case 2: fft_tilt = random.nextFloat(); buildTiltTables(); break;
            case 3:
                fft_low_end_index = random.nextInt (5);
                updateLowestBin();
                buildSpectroRowTable (spectroRowsForExponent (s.fft.spectro.y_res_exponent));
                break;
            case 4: s.resizeSpectrograms (random.nextInt (4)); break;
            case 5: buildSpectroColorMap (random.nextInt (6)); break;
            default:
                serviceSpectrogramResize (s);
                if (n % 3 == 0)
                    s.fft.clearAll();
                else
                    s.fft.clearSlotImages();
                break;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (300));   // frames run between changes
    }

    // Let the audio side run on the last configuration for a moment.
    const int before = frames.load();
    while (frames.load() < before + 20)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_EQ (fft_ready.load(), 1);
    EXPECT_GT (frames.load(), 20);
    std::cout << "frames " << frames.load() << ", uses skipped during rebuilds " << skipped.load() << "\n";
}
