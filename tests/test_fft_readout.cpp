// The spectrum layer's read-out: its texts, the frequency at the pointer and the level it
// hands to the overlay.
#include <gtest/gtest.h>

#include "tests/fft_layer_fixture.h"
#include "engine/numeric_helpers.h"
#include "views/fft_readout.h"

#include <cmath>

TEST (FftReadout, FrequencyAndNoteTexts)
{
    EXPECT_EQ (readoutFrequencyText (440.0f), juce::String (" 440.00 Hz\r\n A_3"));
    EXPECT_EQ (readoutFrequencyText (55.0f), juce::String (" 55.00 Hz\r\n A_0"));
    struct Case { float hz; const char* first_line; };
    const Case cases[] = {
        { 1234.7f, " 1234 Hz" },
        { 998.5f,  " 998.50 Hz" },
        { 999.0f,  " 999 Hz" },
        { 21.533f, " 21.53 Hz" },
        { 22050.0f, " 22050 Hz" },
    };
    for (const auto& c : cases)
    {
        const auto text = readoutFrequencyText (c.hz);
        EXPECT_EQ (text.upToFirstOccurrenceOf ("\r\n", false, false), juce::String (c.first_line)) << c.hz;
        EXPECT_EQ (text.fromFirstOccurrenceOf ("\r\n ", false, false),
                   noteNumberToName (12.0 * std::log2 (c.hz / 440.0) + 45.0)) << c.hz;
    }
}

TEST (FftReadout, LevelTexts)
{
    EXPECT_EQ (readoutLevelText (-12.345f), " -12.35 dB ");
    EXPECT_EQ (readoutSpectroText (0.0f), " 0.00 dB(s) ");
    EXPECT_EQ (readoutSpectroText (-100.0f), " -inf");
    EXPECT_EQ (readoutSpectroText (spectroHoverDb (0.0f)), " -inf");
    EXPECT_TRUE (std::isinf (spectroHoverDb (0.0f)));
    EXPECT_FLOAT_EQ (spectroHoverDb (1.0f), 0.0f);
}

TEST (FftReadout, PointerAtTheEdgesGivesTheAxisEnds)
{
    // 44.1 kHz, N = 4096, lowest bin 2: 21.53 Hz at x = 0 and about rate / 2 at the right edge.
    TFFT_RIG rig (0, 800, 400);
    struct Case { int x; double hz; double tolerance; };
    const Case cases[] = { { 0, 2.0 * 44100.0 / 4096.0, 0.05 }, { 800, 22050.0, 40.0 } };
    for (const auto& c : cases)
    {
        rig.mouseAt (c.x, 200);
        rig.render();
        EXPECT_NEAR (rig.record->fft_hover_hz, c.hz, c.tolerance) << c.x;
    }
    EXPECT_NEAR (2.0 * 44100.0 / 4096.0, 21.53, 0.01);
}

TEST (FftReadout, ZoomedAxisAndEmptyZoom)
{
    TFFT_RIG rig (0, 800, 400);
    rig.s.fft.zoom_fft = 1;
    rig.zoom.start = 0.5;
    rig.zoom.end = 1.0;
    rig.zoom.span = 0.5;
    rig.mouseAt (0, 200);
    rig.render();
    const auto axis = TFFT_AXIS::current ({ 0, 0, 800, 400 });
    EXPECT_NEAR (rig.record->fft_hover_hz, axis.fractionToHz (0.5f), 0.5);

    // A range of no width: no division by it, the pointer reads the unzoomed axis.
    rig.zoom.start = rig.zoom.end = 0.5;
    rig.zoom.span = 0.0;
    rig.render();
    EXPECT_TRUE (std::isfinite (rig.record->fft_hover_hz));
}

TEST (FftReadout, BoxShowsTheTextAndTheLevel)
{
    TFFT_RIG rig (0, 800, 400);
    rig.s.fft.show_values = 1;
    rig.s.skin_main.colours[COLOUR_DATA_BG] = 0xFF102030;
    fft_use_tilt = 0;
    rig.mouseAt (400, 100);
    const auto image = rig.render();
    // Level: a quarter down the height of -60..0 dB is -15 dB.
    EXPECT_NEAR (rig.record->fft_hover_db, -15.0f, 0.01f);
    EXPECT_TRUE (rig.layer.readout_text.endsWith ("\r\n -15.00 dB "));
    EXPECT_TRUE (rig.layer.valuesBoxShown());
    const auto box = rig.layer.readout_box;
    const float k = rig.layer.text_scale;
    EXPECT_EQ (box, juce::Rectangle<int> ((int) (10 * k), (int) (400 - 50 * k), (int) (70 * k), (int) (40 * k)));
    EXPECT_EQ (image.getPixelAt (box.getX() + 1, box.getCentreY()), juce::Colour (0xFF102030));

    // With tilt, 30 dB across the width is taken off.
    fft_use_tilt = 1;
    rig.render();
    EXPECT_NEAR (rig.record->fft_hover_db, -30.0f, 0.01f);
}

TEST (FftReadout, SpectrogramLevelUnderTheMouse)
{
    // Spectrogram alone, scrolling: the read-out measures the image under the mouse.
    TFFT_RIG rig (0, 160, 128);
    // Columns 0..7 transparent, 8..15 opaque.
    auto& spectro = rig.spectrogramAlone (16, [] (int x, int) { return x < 8 ? juce::Colour (0x00000000) : juce::Colour (0xFFFF8000); });
    spectro.scroll = 1;
    struct Case { int x; const char* ends; float db; };
    const Case cases[] = { { 20, " -inf", -INFINITY }, { 140, " 0.00 dB(s) ", 0.0f } };
    for (const auto& c : cases)
    {
        spectro_hover_rect = juce::Rectangle<int> (10, 10).withCentre ({ c.x, 64 });
        rig.mouseAt (c.x, 64);
        rig.render();   // the paint renders the hover image, the read-out reads it
        rig.render();
        EXPECT_TRUE (rig.layer.readout_text.endsWith (c.ends)) << rig.layer.readout_text;
        EXPECT_EQ (rig.record->fft_hover_db, c.db) << c.x;
    }
}

TEST (SpectroHoverOrder, LayersWithTheSumReadTheImageDrawnLast)
{
    // Layers view with "sum+layers": the merged image, then the sum's over it; the level
    // under the mouse is the sum's, whether the paint covers the layer or a small part of it.
    struct Case { const char* name; bool mergedOpaque; bool sumOpaque; bool whole; float level; };
    const Case cases[] = {
        { "sum opaque over a clear merged image, whole layer", false, true, true, 1.0f },
        { "sum opaque over a clear merged image, a part",      false, true, false, 1.0f },
        { "sum clear over an opaque merged image, whole layer", true, false, true, 0.0f },
        { "sum clear over an opaque merged image, a part",      true, false, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        TFFT_RIG rig (1, 160, 128);
        rig.s.view.sum_with_layers = 1;
        const juce::Colour sumColour (c.sumOpaque ? 0xFFFF8000 : 0x00000000);
        auto& spectro = rig.spectrogramAlone (16, [&] (int, int) { return sumColour; });
        {
            THANDOVER_REBUILD rebuild (fft_handover);
            setSpectroViews (spectro.images, spectro.pixels, 16, 512);
        }
        spectro.images[1].clear (spectro.images[1].getBounds(), juce::Colour (c.mergedOpaque ? 0xFF0080FF : 0x00000000));
        spectro_hover_rect = juce::Rectangle<int> (10, 10).withCentre ({ 80, 64 });

        rig.layer.updateDirtyRegion();
        juce::Image image (juce::Image::ARGB, 160, 128, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        if (! c.whole)
            g.reduceClipRegion (spectro_hover_rect.expanded (4));
        rig.layer.paint (g);
        rig.layer.readHoverLevel();
        EXPECT_NEAR (rig.layer.hover_level, c.level, 0.01f) << c.name;
    }
}
