// The console line: message routing from the record, the two colours, the product label
// that gives way to long messages, and the hidden "Use Smooth" toggle.
#include "tests/editor_fixture.h"
#include "engine/spectrum_settings.h"

#include <gtest/gtest.h>

namespace
{
// Pixels of the colour in the console's rightmost 200 pixels, where only the label goes.
int labelPixels (TKIVConsole& console)
{
    const auto image = renderComponent (console);
    const juce::Rectangle<int> right (console.getWidth() - 200, 0, 200, console.getHeight());
    return countPixels (image, right, console.text_colour, 40);
}
}

TEST (Console, ProductLabelShowsOnlyBelow120Characters)
{
    redirectHome();
    TKIVConsole console;
    console.setBounds (0, 0, 3000, 16);   // wide enough that text and label never meet

    struct Case { int length; bool label; };
    for (const auto& c : { Case { 0, true }, Case { 119, true }, Case { 120, false }, Case { 300, false } })
    {
        console.showMessage (juce::String::repeatedString ("i", c.length), 0);
        EXPECT_EQ (console.showsLabel(), c.label) << c.length;
        EXPECT_EQ (labelPixels (console) > 0, c.label) << c.length;
    }
    EXPECT_EQ (TKIVConsole::labelText(), "Quorrel Trelvik_PRO 1.3.10 ");
}

TEST (Console, MessagesRouteFromTheRecordInTheirLevelColour)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    auto& console = editor.console;
    EXPECT_TRUE (console.text.isEmpty());   // a new editor starts with an empty line

    struct Case { const char* text; int level; juce::Colour shown; juce::Colour absent; };
    const Case cases[] = {
        { "WWWWWWWWWWWW refused", 1, console.highlight_colour, console.text_colour },
        { "WWWWWWWWWWWW help", 0, console.text_colour, console.highlight_colour },
    };
    for (const auto& c : cases)
    {
        processor.record.message (c.text, c.level);
        EXPECT_EQ (console.text, c.text);
        EXPECT_EQ (console.level, c.level);

        const auto image = renderComponent (console);
        const juce::Rectangle<int> left (0, 0, 150, console.getHeight());
        EXPECT_GT (countPixels (image, left, c.shown, 12), 5) << c.text;
        EXPECT_EQ (countPixels (image, left, c.absent, 12), 0) << c.text;
    }

    // The record outlives the editor: its messages go nowhere afterwards.
    TrelvikAudioProcessor other;
    {
        TrelvikAudioProcessorEditor closing (other);
    }
    other.record.message ("after close", 0);
    EXPECT_FALSE ((bool) other.record.on_message);
}

TEST (Console, DoubleClickTogglesUseSmooth)
{
    redirectHome();
    TKIVConsole console;
    console.setBounds (0, 0, 400, 16);
    const auto before = fft_use_smooth;
    const auto click = pointerEvent (console, { 10, 5 });
    console.mouseDoubleClick (click);
    EXPECT_NE (fft_use_smooth, before);
    console.mouseDoubleClick (click);
    EXPECT_EQ (fft_use_smooth, before);
}
