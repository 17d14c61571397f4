// The VST3 build's editor in the test host's window on the virtual display: a 100 Hz
// sine plays for a second with the transport running at 120 bpm, and the picture the
// X server shows must hold the live waveform drawn by the frame tick. The picture is
// kept as build/editor_screenshot.png.
#include "engine/sound_store.h"
#include "tests/editor_fixture.h"
#include "tests/plugin_fixture.h"
#include "tools/host_screenshot.h"

#include <gtest/gtest.h>

namespace
{
// Pixels drawn in the stroke colour: its hue, clearly saturated and bright. A thin,
// antialiased stroke over the semi-transparent fill shows the hue at reduced strength.
int strokePixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour stroke)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const float hueDistance = std::abs (c.getHue() - stroke.getHue());
            if (juce::jmin (hueDistance, 1.0f - hueDistance) < 0.04f && c.getSaturation() > 0.5f && c.getBrightness() > 0.5f)
                ++count;
        }
    return count;
}
}

TEST (EditorWindow, Vst3EditorDrawsTheLiveWaveformWithTheFrameTick)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();

    juce::String error;
    auto plugin = loadPlugin (TPLUGIN_FORMAT::vst3, error);
    ASSERT_NE (plugin, nullptr) << error;

    const auto image = playAndCaptureEditor (*plugin, TSCREENSHOT_RUN(), error);
    ASSERT_TRUE (image.isValid()) << error;

    const auto build = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory();
    EXPECT_TRUE (savePng (image, build.getChildFile ("editor_screenshot.png")));
    plugin->closeEditor();

    // A fresh instance: 960 x 240, toolbar 35 and console 16 high, zoom strip 20 above them.
    ASSERT_EQ (image.getWidth(), 960);
    ASSERT_EQ (image.getHeight(), 240);
    const int waveBottom = 240 - 35 - 16 - 20;

    // The plug-in shows the built-in skin, as this process's store has it.
    const auto& skin = getSoundStore()->skin_main;
    const auto stroke = skin.getColour (COLOUR_SUM_STROKE);
    const auto background = skin.getColour (COLOUR_BACKGROUND);

    // Waveform pixels across the whole sweep: the write head went all the way round.
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        const juce::Rectangle<int> lane (quarter * 240, 0, 240, waveBottom);
        EXPECT_GT (strokePixels (image, lane, stroke), 400) << "quarter " << quarter;
    }

    // Above a half-scale sine the scope shows its background (grid lines aside).
    const juce::Rectangle<int> aboveTheSine (0, 4, 900, 24);
    const int area = aboveTheSine.getWidth() * aboveTheSine.getHeight();
    EXPECT_GT (countPixels (image, aboveTheSine, background, 6), area * 95 / 100);
    EXPECT_EQ (strokePixels (image, aboveTheSine, stroke), 0);
}
