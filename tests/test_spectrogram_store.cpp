// The analysers through the store: which analysers draw, spectrogram resizes, the merge,
// the hand-over of a resize from an audio thread, and the memory one instance costs.
#include "engine/sound_store.h"
#include "tests/fixture.h"
#include "tests/store_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

namespace
{
struct SpectrogramStore : ::testing::Test
{
    // home is declared before s, so it is initialised first and the home redirect is in place
    // before getSoundStore is called.
    TTEST_HOME home = redirectHome (false, false);
    TSOUND_STORE& s = *getSoundStore();

    // in_use and enabled are set separately because they are independent flags; the merge tests
    // rely on an enabled slot that is not in use.
    void use (int position, bool enabled = true)
    {
        s.slots[position].in_use = 1;
        s.slots[position].enabled = enabled ? 1 : 0;
    }

    // Spectrogram of `frames` x 512 for the in-use positions, the sum and the merge.
    void sizeAll (int frames)
    {
        // A sweep of frames * 1024 samples at a frame length of 1024 gives exactly `frames`
        // columns; exponent 0 gives 512 rows.
        s.dur.sweep_samples = frames * 1024.0;
        s.fft.frame_length = 1024;
        s.resizeSpectrograms (0);
    }
};

// Returns a reference so tests can plant pixels as well as read them.
uint32_t& pixelAt (const TSPECTRO_PIXELS& px, int x, int y) { return px.image[(size_t) y * (size_t) px.stride + (size_t) x]; }

// Reads the VmRSS line of /proc/self/status, which is in kB. stoull skips the leading spaces and
// stops at " kB". The function returns 0 when the line is absent.
size_t residentKilobytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return (size_t) std::stoull (line.substr (6));
    return 0;
}
}

// 16384 / 1024 gives 16 columns for the sum, for slots 0 and 3 and for the merge image, and the
// three analysers become active. Slot 5 is not in use and keeps its default 64 columns.
TEST_F (SpectrogramStore, ResizeSizesTheSumTheInUsePositionsAndTheMerge)
{
    use (0);
    use (3);
    s.dur.sweep_samples = 16384.0;
    s.fft.frame_length = 1024;
    s.resizeSpectrograms (0);

    for (auto* analyser : { &s.fft.sum_analyser, &s.fft.analysers[0], &s.fft.analysers[3] })
    {
        EXPECT_EQ (analyser->images[1].getWidth(), 16);
        EXPECT_EQ (analyser->images[1].getHeight(), 512);
        EXPECT_EQ (analyser->images[3].getHeight(), 512);
        EXPECT_EQ (analyser->active, 1);
    }
    EXPECT_EQ (s.fft.analysers[5].images[1].getWidth(), 64);   // not in use: left as it was
    EXPECT_EQ (s.fft.analysers[5].active, 0);
    EXPECT_EQ (s.fft.spectro.images[1].getWidth(), 16);
    EXPECT_EQ (s.fft.spectro.images[1].getHeight(), 512);

    // An exponent of -1 keeps the stored one (2 here). 9 is stored as asked, though the rows still
    // cap at 4096.
    struct Case { int exponent; int keptExponent; int rows; };
    for (const Case c : { Case { 2, 2, 2048 }, Case { -1, 2, 2048 }, Case { 3, 3, 4096 }, Case { 9, 9, 4096 }, Case { 0, 0, 512 } })
    {
        s.resizeSpectrograms (c.exponent);
        EXPECT_EQ (s.fft.spectro.y_res_exponent, c.keptExponent);
        EXPECT_EQ (s.fft.analysers[3].images[1].getHeight(), c.rows) << c.exponent;
        EXPECT_EQ (s.fft.spectro.images[1].getHeight(), c.rows) << c.exponent;
    }
    // After the final case, exponent 0, the shared row table holds 512 rows.
    EXPECT_EQ (spectro_row_count, 512);

    // -1 keeps exponent 0 while the width is recomputed and capped at 2048 columns.
    s.dur.sweep_samples = 1.0e9;   // cut to 2048 columns
    s.resizeSpectrograms (-1);
    EXPECT_EQ (s.fft.sum_analyser.images[1].getWidth(), 2048);
}

TEST_F (SpectrogramStore, AResizeAskedOnAnAudioThreadWaitsForTheFrameTick)
{
    use (0);
    sizeAll (16);
    s.dur.sweep_samples = 32 * 1024.0;

    // Asking on another thread only records that a resize is wanted; the images keep their 16
    // columns.
    std::thread audio ([this] { requestSpectrogramResize (s); });
    audio.join();
    EXPECT_EQ (s.fft.sum_analyser.images[1].getWidth(), 16);   // nothing resized on that thread

    // The pending resize runs here, on the servicing thread, sizing the sum and slot 0 to 32
    // columns. The call returns true once and false when nothing is pending.
    EXPECT_TRUE (serviceSpectrogramResize (s));
    EXPECT_EQ (s.fft.sum_analyser.images[1].getWidth(), 32);
    EXPECT_EQ (s.fft.analysers[0].images[1].getWidth(), 32);
    EXPECT_FALSE (serviceSpectrogramResize (s));
}

TEST_F (SpectrogramStore, MergeAddsTheEnabledPositionsColumns)
{
    use (0);
    use (1);
    sizeAll (16);
    s.merge_spectrograms = 1;
    s.fft.sum_analyser.column = 5;

    pixelAt (s.fft.analysers[0].pixels, 5, 10) = 0x80c80000u;   // (200, 0, 0)
    pixelAt (s.fft.analysers[1].pixels, 5, 10) = 0x40643200u;   // (100, 50, 0)
    pixelAt (s.fft.analysers[1].pixels, 5, 11) = 0x40010203u;
    // Slot 0 holds (200, 0, 0) and slot 1 holds (100, 50, 0) at row 10. The expected result adds
    // the RGB channels without weighting by the sources' alpha, caps red at 255 and is opaque.
    // Rows with no input become opaque black, and the merge's column buffer gets the same value.
    s.spectro_merge.mergeColumn();

    const auto& merged = s.fft.spectro.pixels;
    EXPECT_EQ (pixelAt (merged, 5, 10), 0xffff3200u);   // red capped at 255, opaque
    EXPECT_EQ (pixelAt (merged, 5, 11), 0xff010203u);
    EXPECT_EQ (pixelAt (merged, 5, 12), 0xff000000u);
    EXPECT_EQ (merged.column[10 * merged.column_stride], 0xffff3200u);
    EXPECT_EQ (pixelAt (merged, 4, 10), 0u);
}

TEST_F (SpectrogramStore, MergeSkipsOtherSizesAndStopsForInactiveOrMissingPositions)
{
    use (0);
    use (1);
    sizeAll (16);
    s.merge_spectrograms = 1;
    s.fft.sum_analyser.column = 3;
    pixelAt (s.fft.analysers[0].pixels, 3, 0) = 0xff100000u;

    // An enabled position not in use keeps an image of another size: it is left out.
    s.slots[2].enabled = 1;
    pixelAt (s.fft.analysers[2].pixels, 3, 0) = 0xff000010u;
    s.spectro_merge.mergeColumn();
    EXPECT_EQ (pixelAt (s.fft.spectro.pixels, 3, 0), 0xff100000u);

    // In every case mergeColumn must write nothing at (3, 0): a position or the sum inactive,
    // merging off, the sum's column past 16, or no enabled slot.
    struct Case { const char* what; std::function<void()> arrange; };
    const Case cases[] = {
        { "position inactive", [this] { s.fft.analysers[1].active = 0; } },
        { "sum inactive", [this] { s.fft.sum_analyser.active = 0; } },
        { "not merging", [this] { s.merge_spectrograms = 0; } },
        { "column past the width", [this] { s.fft.sum_analyser.column = 16; } },
        { "no enabled position", [this] { s.slots[0].enabled = 0; s.slots[1].enabled = 0; } },
    };
    for (const auto& c : cases)
    {
        // The target pixel is zeroed first so that any write shows. Afterwards the sizes, flags
        // and column are restored, since each arrange changes shared store state and a resize
        // makes the in-use analysers active again.
        pixelAt (s.fft.spectro.pixels, 3, 0) = 0;
        c.arrange();
        s.spectro_merge.mergeColumn();
        EXPECT_EQ (pixelAt (s.fft.spectro.pixels, 3, 0), 0u) << c.what;
        sizeAll (16);
        s.merge_spectrograms = 1;
        s.fft.sum_analyser.column = 3;
        s.slots[0].enabled = 1;
        s.slots[1].enabled = 1;
    }
}

TEST_F (SpectrogramStore, MarkSpectraToDrawFollowsTheView)
{
    struct Case { int mode; uint8_t spectrogram; int selected; uint8_t sum[2]; uint8_t position[2]; int drawn; };
    // drawn 16 means every position, -1 none, and any other value that one position. Mode 5 with
    // selected 18 is expected to draw only position 2, and mode 7 with selected -1 only position
    // 15.
    const Case cases[] = {
        { 0, 1, 0, { 1, 1 }, { 0, 0 }, -1 },
        { 1, 1, 0, { 1, 1 }, { 1, 1 }, 16 },
        { 2, 0, 0, { 1, 0 }, { 1, 0 }, 16 },
        { 5, 1, 18, { 0, 0 }, { 1, 1 }, 2 },
        { 7, 0, -1, { 0, 0 }, { 1, 1 }, 15 },
        { -2, 1, 0, { 0, 0 }, { 0, 0 }, -1 },
    };
    for (const auto& c : cases)
    {
        // Every flag starts at 1 and the sum's column flag at 0, so a flag that comes back
        // different shows what the call did.
        for (auto& analyser : s.fft.analysers)
            analyser.draw_flags[0] = analyser.draw_flags[1] = 1;
        s.fft.sum_analyser.draw_flags[0] = 1;
        s.fft.sum_analyser.draw_flags[1] = 0;
        s.view.mode = c.mode;
        s.view.selected_position = c.selected;
        s.fft.spectro.show = c.spectrogram;
        // Whatever the case, main_instance is expected back at 127 and repaint_all cleared.
        s.main_instance = 500;
        s.repaint_all = 1;

        markSpectraToDraw (s);
        EXPECT_EQ (s.main_instance, 127);
        EXPECT_EQ (s.repaint_all, 0);
        EXPECT_EQ (s.fft.sum_analyser.draw_flags[0].load(), c.sum[0]) << c.mode;
        // the sum's column flag is left alone unless the view sets it
        if (c.mode >= 0 && c.mode <= 2)
            EXPECT_EQ (s.fft.sum_analyser.draw_flags[1].load(), c.sum[1]) << c.mode;
        for (int p = 0; p < ANALYSER_POSITIONS; ++p)
        {
            const bool drawn = c.drawn == 16 || c.drawn == p;
            EXPECT_EQ (s.fft.analysers[p].draw_flags[0].load(), drawn ? c.position[0] : 0) << c.mode << " " << p;
            EXPECT_EQ (s.fft.analysers[p].draw_flags[1].load(), drawn ? c.position[1] : 0) << c.mode << " " << p;
        }
    }
}

// One instance's worth of analysers (its position and the sum) with the spectrum and the
// spectrogram shown at the default settings, after 10 s of audio through runFrame.
TEST_F (SpectrogramStore, MemoryOfOneInstanceAfterTenSeconds)
{
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory counts in the resident size";
   #endif
    if (rerunInOwnProcess())
        return;
    // The baseline before the analysers run covers the store and the framework, and is printed
    // with the result.
    const auto before = (double) residentKilobytes() / 1024.0;   // the store and the framework
    use (0);
    s.fft.show_fft = 1;
    s.fft.spectro.show = 1;
    s.view.mode = 1;
    s.resizeSpectrograms (-1);
    markSpectraToDraw (s);
    s.merge_spectrograms = 1;

    const int frameLength = s.fft.frame_length;
    const int columns = s.fft.sum_analyser.pixels.width;
    juce::Random random (7);
    // 441000 samples are the 10 s of 44.1 kHz audio. Each sample goes into both analysers' first
    // input ring, whose write index wraps at fft_size.
    for (int i = 0; i < 441000; ++i)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        for (auto* analyser : { &s.fft.analysers[0], &s.fft.sum_analyser })
        {
            analyser->input_ring[0][analyser->ring_write] = x;
            analyser->ring_write = (analyser->ring_write + 1) % fft_size;
        }
        // Every frameLength samples, starting at sample 0, both analysers run one frame at the
        // same column and the merge adds that column. The column cycles through the image width.
        if (i % frameLength == 0)
        {
            const int column = (i / frameLength) % columns;
            s.fft.analysers[0].column = s.fft.sum_analyser.column = column;
            s.fft.analysers[0].runFrame (false, true, 0.33f);
            s.fft.sum_analyser.runFrame (false, false, -1.0f);
            s.spectro_merge.mergeColumn();
        }
    }

    const auto megabytes = (double) residentKilobytes() / 1024.0;
    std::cout << "VmRSS after 10 s through one instance's analysers: " << megabytes << " MB (" << before
              << " MB before the analysers ran)\n";
    // The rounded figure is recorded in the test report; the bounds of 1 to 150 MB are
    // deliberately loose.
    RecordProperty ("vm_rss_mb", (int) std::lround (megabytes));
    EXPECT_GT (megabytes, 1.0);
    EXPECT_LT (megabytes, 150.0);
}
