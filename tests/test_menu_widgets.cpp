// The popup-menu widgets driven by synthetic pointer, wheel and key events, without a menu.
#include "tests/menu_fixture.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets its own GUI initialiser and call counter. SetUp zeroes the shared flags
// settings_menu_open and menu_button_pressed, because the list and button tests read them after
// the widgets write them, and a value left by an earlier test would skew those checks.
struct MenuWidget : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    // change() and select() hand out callbacks that feed calls. After a list pick, last holds the
    // value the select callback received.
    TCALL_COUNT count;
    void SetUp() override { settings_menu_open = 0; menu_button_pressed = 0; }
};

// The x inside a slider laid out by layoutRow that stands for a position (area 8 + 100 p).
int xAt (float position)
{
    // Example: 0.3 gives 8 + 30 = 38, and 0.9 gives 98. A position past 1 gives an x beyond the
    // area, which the widgets clamp.
    return 8 + (int) std::lround (100.0f * position);
}
}

// A press and release at one point, with no drag between, neither moves the value to the pointer
// nor fires the callback, even at the x of 0.9.
TEST_F (MenuWidget, SliderClickWithoutMovementChangesNothing)
{
    float v = 0.3f;
    kiv_slider s ("gain", &v, 0.0f, 1.0f, 0.5f, false, count.change());
    layoutRow (s);
    pressAt (s, { xAt (0.9f), 10 });
    EXPECT_FLOAT_EQ (v, 0.3f);
    EXPECT_EQ (count.calls, 0);
}

// The drag sets the value from the pointer's x, not from the distance moved since the press. From
// 0.3 it lands on 0.8 in one step, fires once and shows the value with two decimals.
TEST_F (MenuWidget, SliderFirstDragJumpsToThePointer)
{
    float v = 0.3f;
    kiv_slider s ("gain", &v, 0.0f, 1.0f, 0.5f, false, count.change());
    layoutRow (s);
    s.mouseDown (pointerEvent (s, { xAt (0.3f), 10 }));
    dragTo (s, { xAt (0.8f), 10 });
    EXPECT_NEAR (v, 0.8f, 1e-5f);
    EXPECT_EQ (count.calls, 1);
    EXPECT_EQ (s.value_text, "0.80");
    dragTo (s, { 500, 10 });   // beyond the right end: clamped
    EXPECT_FLOAT_EQ (v, 1.0f);
}

// From 0.9 a right click writes the default of 0.5 and fires exactly once.
TEST_F (MenuWidget, SliderRightClickRestoresTheDefaultAndFiresOnce)
{
    float v = 0.9f;
    kiv_slider s ("gain", &v, 0.0f, 1.0f, 0.5f, false, count.change());
    layoutRow (s);
    rightClick (s);
    EXPECT_FLOAT_EQ (v, 0.5f);
    EXPECT_EQ (count.calls, 1);
}

TEST_F (MenuWidget, SliderWheelStepsAndClamps)
{
    struct Case { float start; int direction; bool ctrl; float expected; };
    // A wheel notch moves by 0.05 of the range, and with ctrl by a tenth of that. So 0.5 goes to
    // 0.55 or 0.505. At either end the value stays put, but the callback still fires.
    const Case cases[] = {
        { 0.5f, 1, false, 0.55f },
        { 0.5f, -1, false, 0.45f },
        { 0.5f, 1, true, 0.505f },
        { 1.0f, 1, false, 1.0f },     // clamped, still fires
        { 0.0f, -1, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        float v = c.start;
        TCALL_COUNT n;
        kiv_slider s ("x", &v, 0.0f, 1.0f, 0.5f, false, n.change());
        layoutRow (s);
        wheel (s, c.direction, c.ctrl);
        EXPECT_NEAR (v, c.expected, 1e-5f) << c.start << " " << c.direction;
        EXPECT_EQ (n.calls, 1);
    }
}

// On a log range of 20 to 20000, the track's middle is sqrt(20 × 20000) ≈ 632.46. The check allows
// 1 %, and refreshFromValue must map that value back to position 0.5.
TEST_F (MenuWidget, LogSliderMiddleIsTheGeometricMean)
{
    float v = 20.0f;
    kiv_slider s ("Hz", &v, 20.0f, 20000.0f, 1000.0f, true, {});
    layoutRow (s);
    dragTo (s, { xAt (0.5f), 10 });
    EXPECT_NEAR (v, 632.0f, 632.0f * 0.01f);
    v = 632.45f;
    s.refreshFromValue();
    EXPECT_NEAR (s.position, 0.5f, 0.005f);
}

// The shown dB are proportional to the value: 1.0 shows 6.02 dB and 0.5 shows 3.01 dB. A typed 6
// therefore reads back as 6 / 6.02 ≈ 0.9966.
TEST_F (MenuWidget, TiltSliderShowsAndTakesDecibels)
{
    float v = 1.0f;
    kiv_slider_Tilt s ("Tilt", &v, 0.0f, 1.0f, 0.5f, true, count.change());
    layoutRow (s);
    EXPECT_EQ (s.value_text, "6.02 dB");

    // A double click opens the editor. applyTypedText writes the parsed value, hides the editor
    // and fires once.
    s.mouseDoubleClick (pointerEvent (s, { 20, 10 }));
    EXPECT_TRUE (s.editor.isVisible());
    s.editor.setText ("6", false);
    s.applyTypedText();
    EXPECT_NEAR (v, 0.9966f, 1e-4f);
    EXPECT_FALSE (s.editor.isVisible());
    EXPECT_EQ (count.calls, 1);

    v = 0.5f;
    s.refreshFromValue();
    EXPECT_EQ (s.value_text, "3.01 dB");
}

// On the range -1 to 1, the typed "12345" is clamped to the maximum of 1. A lone "-" gives 0,
// which is inside the range. Escape hides the editor without writing.
TEST_F (MenuWidget, TypedEntryClampsAndFiltersInput)
{
    float v = 0.5f;
    kiv_slider s ("x", &v, -1.0f, 1.0f, 0.0f, false, count.change());
    layoutRow (s);
    s.mouseDoubleClick (pointerEvent (s, { 20, 10 }));
    EXPECT_EQ (s.editor.getText(), "0.50");

    s.editor.setText ("", false);
    s.editor.insertTextAtCaret ("12a3456");   // letters are refused, at most 5 characters
    EXPECT_EQ (s.editor.getText(), "12345");
    s.applyTypedText();
    EXPECT_FLOAT_EQ (v, 1.0f);

    s.editor.setText ("-", false);   // no number reads as 0
    s.applyTypedText();
    EXPECT_FLOAT_EQ (v, 0.0f);

    s.mouseDoubleClick (pointerEvent (s, { 20, 10 }));
    s.editor.onEscapeKey();
    EXPECT_FALSE (s.editor.isVisible());
    EXPECT_FLOAT_EQ (v, 0.0f);
}

// On 0 to 10 over 100 pixels each step takes 10 pixels, and positions are cut down, not rounded:
// 3.1, 3.5 and 3.9 all give 3. So those three drags fire once, and 4.1 fires the second call.
TEST_F (MenuWidget, IntSliderFiresOnlyWhenTheIntegerChanges)
{
    int32_t v = 0;
    kiv_sliderInt s ("n", &v, 0, 10, 5, false, count.change());
    layoutRow (s);
    dragTo (s, { 8 + 31, 10 });   // 3.1 -> 3
    dragTo (s, { 8 + 35, 10 });   // 3.5 -> 3
    dragTo (s, { 8 + 39, 10 });   // 3.9 -> 3
    EXPECT_EQ (v, 3);
    EXPECT_EQ (count.calls, 1);
    dragTo (s, { 8 + 41, 10 });
    EXPECT_EQ (v, 4);
    EXPECT_EQ (count.calls, 2);

    // The wheel steps by one. The notch at 10 is clamped but still counted, which brings the calls
    // to 4. The right click restores 5, and the typed "7x" reads as 7.
    wheel (s, 1);
    EXPECT_EQ (v, 5);
    v = 10;
    wheel (s, 1);   // clamped, still fires
    EXPECT_EQ (v, 10);
    EXPECT_EQ (count.calls, 4);
    rightClick (s);
    EXPECT_EQ (v, 5);

    s.editor.setText ("7x", false);
    s.applyTypedText();
    EXPECT_EQ (v, 7);
}

// The sync page's "Octave" runs from -2 to 4: every value, the negative ones too, holds an
// equal stretch of the track (the whole steps counted from the minimum).
struct IntSliderNegative : MenuWidget {};

// Six steps share 100 pixels at about 16.67 each. Pixel 16 gives 16 / 16.67 = 0.96, still -2, and
// pixel 17 gives 1.02, which is -1. The text must follow the value, minus sign included.
TEST_F (IntSliderNegative, MinimumEveryValueTakesAnEqualStretch)
{
    struct Case { int pixel; int expected; };
    const Case cases[] = {
        { 0, -2 }, { 10, -2 }, { 16, -2 }, { 17, -1 }, { 33, -1 }, { 34, 0 }, { 49, 0 },
        { 50, 1 }, { 66, 1 }, { 67, 2 }, { 83, 2 }, { 84, 3 }, { 99, 3 }, { 100, 4 },
    };
    int32_t v = 0;
    kiv_sliderInt s ("Octave", &v, -2, 4, 2, false, {});
    layoutRow (s);
    for (const auto& c : cases)
    {
        dragTo (s, { 8 + c.pixel, 10 });
        EXPECT_EQ (v, c.expected) << "pixel " << c.pixel;
        EXPECT_EQ (s.value_text, juce::String (c.expected));
    }

    // Over the whole track, pixel by pixel: six values share it evenly, the maximum sits at the end.
    int width[7] = {};
    // Pixels 0 to 99 fall to -2 … 3, each with 16 or 17 of them. Only pixel 100, the end of the
    // track, reaches 4. The index v + 2 maps -2 … 4 onto width[0] … width[6].
    for (int pixel = 0; pixel <= 100; ++pixel)
    {
        dragTo (s, { 8 + pixel, 10 });
        ASSERT_GE (v, -2);
        ASSERT_LE (v, 4);
        ++width[v + 2];
    }
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_GE (width[k], 16) << k - 2;
        EXPECT_LE (width[k], 17) << k - 2;
    }
    EXPECT_EQ (width[6], 1);
}

// The geometric mean of 100 and 10000 is 1000. The tolerance of 15 leaves room for the integer
// result and the pixel grid.
TEST_F (MenuWidget, LogIntSliderMiddleIsTheGeometricMean)
{
    int32_t v = 100;
    kiv_sliderInt s ("peak hold", &v, 100, 10000, 1000, true, {});
    layoutRow (s);
    dragTo (s, { xAt (0.5f), 10 });
    EXPECT_NEAR (v, 1000, 15);
}

TEST_F (MenuWidget, DegenerateRangesAndAreasLeaveTheValueAlone)
{
    // With the minimum equal to the maximum, the position reads 0, and neither a drag nor a wheel
    // notch changes the value, in linear or log mode.
    float v = 3.0f;
    kiv_slider flat ("flat", &v, 3.0f, 3.0f, 3.0f, false, {});
    layoutRow (flat);
    EXPECT_FLOAT_EQ (flat.position, 0.0f);
    dragTo (flat, { 50, 10 });
    EXPECT_FLOAT_EQ (v, 3.0f);

    kiv_slider flatLog ("flat log", &v, 3.0f, 3.0f, 3.0f, true, {});
    layoutRow (flatLog);
    wheel (flatLog, 1);
    EXPECT_FLOAT_EQ (v, 3.0f);

    float w = 0.25f;
    kiv_slider narrow ("narrow", &w, 0.0f, 1.0f, 0.5f, false, {});
    // An area with no width gives the pointer nothing to map onto, so the float and integer values
    // keep 0.25 and 4.
    layoutRow (narrow, 10, 30);   // area width 0
    dragTo (narrow, { 5, 10 });
    EXPECT_FLOAT_EQ (w, 0.25f);

    int32_t n = 4;
    kiv_sliderInt narrowInt ("n", &n, 0, 10, 5, false, {});
    layoutRow (narrowInt, 12, 30);
    dragTo (narrowInt, { 5, 10 });
    EXPECT_EQ (n, 4);

    // A list and a combo box with no items ignore presses, notches and the click that would open
    // the list. The index stays 0 and neither one fires.
    int32_t index = 0;
    kiv_listbox empty ("", &index, {}, 1, count.select());
    layoutRow (empty);
    pressAt (empty, { 20, 10 });
    wheel (empty, -1);
    EXPECT_EQ (index, 0);
    kiv_combobox emptyCombo ("c: ", &index, {}, count.select());
    layoutRow (emptyCombo);
    wheel (emptyCombo, -1);
    emptyCombo.mouseDown (pointerEvent (emptyCombo, { 20, 10 }));   // no list to open
    EXPECT_EQ (index, 0);
    EXPECT_EQ (count.calls, 0);
}

TEST_F (MenuWidget, ComboWheelAndRepick)
{
    int32_t index = 0;
    // The caption is the prefix followed by the selected item. A notch up (+1) moves towards the
    // first item, so at index 0 it does nothing. A notch down moves to the next item.
    kiv_combobox c (" Size: ", &index, { "1K", "2K", "4K" }, count.select());
    layoutRow (c);
    EXPECT_EQ (c.caption, " Size: 1K");
    wheel (c, 1);   // up at the first item: nothing
    EXPECT_EQ (index, 0);
    EXPECT_EQ (count.calls, 0);
    wheel (c, -1);
    EXPECT_EQ (index, 1);
    EXPECT_EQ (c.caption, " Size: 2K");
    EXPECT_EQ (count.calls, 1);

    // applyListResult counts from one: 0 means dismissed, and n picks item n - 1. So 2 picks the
    // current item again and still fires, with last at 1, and 3 picks "4K".
    c.applyListResult (2);   // the current item again still fires
    EXPECT_EQ (count.calls, 2);
    EXPECT_EQ (count.last, 1);
    c.applyListResult (0);   // dismissed
    EXPECT_EQ (count.calls, 2);
    c.applyListResult (3);
    EXPECT_EQ (index, 2);
    EXPECT_EQ (c.caption, " Size: 4K");

    index = 9;   // outside the list: the prefix alone
    kiv_combobox outside (" Size: ", &index, { "1K" }, {});
    EXPECT_EQ (outside.caption, " Size: ");
}

TEST_F (MenuWidget, ListPickRightClickAndDoubleClick)
{
    int32_t index = 0;
    kiv_listbox l ("orient", &index, { "vertical", "horizontal", "automatic" }, 0, count.select());
    // With three cells of 30 starting at y 2, y 40 lies in the second cell, index 1.
    layoutRow (l, 116, 94);   // area (8, 2, 100, 90): three stacked cells of 30
    EXPECT_EQ (l.cells.size(), 3);
    EXPECT_EQ (l.cellAt ({ 20, 40 }), 1);

    // A left press picks the item and leaves the settings menu open. A right click or a double
    // click picks the item and closes the menu.
    settings_menu_open = 1;
    pressAt (l, { 20, 40 });
    EXPECT_EQ (index, 1);
    EXPECT_EQ (settings_menu_open, 1);
    pressAt (l, { 20, 40 });   // the same cell again fires again
    EXPECT_EQ (count.calls, 2);

    rightClick (l, { 20, 70 });
    EXPECT_EQ (index, 2);
    EXPECT_EQ (count.calls, 3);
    EXPECT_EQ (settings_menu_open, 0);

    settings_menu_open = 1;
    l.mouseDoubleClick (pointerEvent (l, { 20, 70 }));
    EXPECT_EQ (settings_menu_open, 0);

    wheel (l, -1);   // at the end: still fires
    EXPECT_EQ (index, 2);
    EXPECT_EQ (count.calls, 4);

    pressAt (l, { 2, 1 });   // outside every cell
    EXPECT_EQ (count.calls, 4);
}

// Twelve names fill a 100 × 60 area as 4 columns × 3 rows. The point 51 pixels across and 21 down
// sits in column 2, row 1, so cell 1 × 4 + 2 = 6. The drag to column 3, row 2 gives 11.
TEST_F (MenuWidget, GridCellsAndTinyGrid)
{
    int32_t note = 0;
    const juce::StringArray names { "A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#" };
    kiv_mx grid ("", &note, names, count.select());
    layoutRow (grid, 116, 64);   // area 100 x 60: cells 25 x 20
    EXPECT_EQ (grid.cellAt ({ 8 + 25 * 2 + 1, 2 + 20 + 1 }), 6);
    dragTo (grid, { 8 + 25 * 3 + 1, 2 + 40 + 1 });
    EXPECT_EQ (note, 11);

    // An area of 3 × 2 makes no cells, so the press finds no cell and fires nothing.
    kiv_mx tiny ("", &note, names, count.select());
    layoutRow (tiny, 19, 6);   // area 3 x 2: no cells
    EXPECT_TRUE (tiny.cells.isEmpty());
    const int before = count.calls;
    pressAt (tiny, { 9, 3 });
    EXPECT_EQ (count.calls, before);
}

TEST_F (MenuWidget, BoolBindsAByteAndFlipsOnEveryNotch)
{
    // A press sets the byte to 1, and each wheel notch flips it, whatever the direction. Three
    // events make three calls, and the unchanged 7 and 9 show that only the bound byte is written.
    uint8_t flags[3] = { 7, 0, 9 };   // neighbours stay untouched
    kiv_bool b ("Stroke", &flags[1], count.change());
    layoutRow (b);
    pressAt (b, { 20, 10 });
    EXPECT_EQ (flags[1], 1);
    wheel (b, 1);
    EXPECT_EQ (flags[1], 0);
    wheel (b, -1);
    EXPECT_EQ (flags[1], 1);
    EXPECT_EQ (count.calls, 3);
    EXPECT_EQ (flags[0], 7);
    EXPECT_EQ (flags[2], 9);
}

TEST_F (MenuWidget, ButtonsAndHelp)
{
    // The press sets menu_button_pressed and fires. The following double click adds no second
    // call.
    kiv_button button ("Set", count.change());
    layoutRow (button);
    pressAt (button, { 20, 10 });
    button.mouseDoubleClick (pointerEvent (button, { 20, 10 }));   // swallowed
    EXPECT_EQ (menu_button_pressed, 1);
    EXPECT_EQ (count.calls, 1);

    TCALL_COUNT n;
    // This button records a right click and a double click in its own flags, and it fires for
    // each, which gives two calls.
    kiv_button_nocb nocb ("octave", n.change());
    layoutRow (nocb);
    rightClick (nocb);
    EXPECT_TRUE (nocb.right_click);
    EXPECT_FALSE (nocb.double_click);
    nocb.mouseDoubleClick (pointerEvent (nocb, { 20, 10 }));
    EXPECT_TRUE (nocb.double_click);
    EXPECT_EQ (n.calls, 2);

    // No help callback set: entering is harmless.
    nocb.mouseEnter (pointerEvent (nocb, { 20, 10 }));
    EXPECT_TRUE (nocb.hovered);
    juce::String shown;
    int level = -1;
    // Once a help callback is set, entering passes it the text with level 0.
    nocb.setHelp ([&] (const juce::String& t, int l) { shown = t; level = l; }, "Smoothing help");
    nocb.mouseEnter (pointerEvent (nocb, { 20, 10 }));
    EXPECT_EQ (shown, "Smoothing help");
    EXPECT_EQ (level, 0);
    nocb.mouseExit (pointerEvent (nocb, { 20, 10 }));
    EXPECT_FALSE (nocb.hovered);
}

TEST_F (MenuWidget, GuardedWritesWaitForNoAudioUser)
{
    // The write guard blocks audio users for the write: a use taken during it is refused.
    THANDOVER handover;
    uint8_t flag = 0;
    bool grantedInside = true;
    kiv_bool b ("Enhance Bass", &flag, [&] { THANDOVER_USE use (handover); grantedInside = use.granted(); });
    b.write_guard = &handover;
    pressAt (b, { 20, 10 });
    EXPECT_EQ (flag, 1);
    EXPECT_TRUE (grantedInside);   // the callback runs after the write's rebuild ended
    // A blocked count of zero after the press shows the write left no audio user blocked.
    EXPECT_EQ (handover.blocked.load(), 0);
}

TEST_F (MenuWidget, WidgetsPaintWithoutAParent)
{
    float v = 0.5f;
    int32_t i = 1;
    uint8_t f = 1;
    // The loop renders four kinds of widget, each without a parent. Each must draw some pixels
    // close to the green 0xff40ff00, within the allowance of 60 passed to countPixels.
    menu_button_pressed = 1;
    kiv_slider s ("gain", &v, 0.0f, 1.0f, 0.5f, false, {});
    kiv_listbox l ("", &i, { "a", "b" }, 1, {});
    kiv_bool b ("on", &f, {});
    kiv_button k ("Set", {});
    for (juce::Component* c : std::initializer_list<juce::Component*> { &s, &l, &b, &k })
    {
        layoutRow (*c);
        const auto image = renderComponent (*c);
        EXPECT_GT (countPixels (image, image.getBounds(), juce::Colour (0xff40ff00), 60), 0);
    }
}
