// The overlay's texts and arithmetic as pure functions: read-out times and levels, the
// peak line, the measurement box and its note names, the loudness block, the value
// dialog's label and answer, the reference dB line, and the gesture arithmetic.
#include "views/overlay_format.h"
#include "views/overlay_gestures.h"
#include "views/overlay_readouts.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (OverlayReadout, TimesUnderTheMouseAt44100And120Bpm)
{
    const auto t = hoverTimeTexts (22050, 44100.0, 0.5);
    EXPECT_EQ (t.ms, "  500.00 ms");
    EXPECT_EQ (t.beats, "  1.00 beats");
    EXPECT_EQ (t.smp, "  22050 smp");

    // A rate or beat length that is no number reads 0, never inf.
    const auto broken = hoverTimeTexts (100, 0.0, std::nan (""));
    EXPECT_EQ (broken.ms, "    0.00 ms");
    EXPECT_EQ (broken.beats, "  0.00 beats");
}

TEST (OverlayReadout, DbFormatting)
{
    struct Case { double level; const char* text; };
    const Case cases[] = {
        { 0.0, "  -inf" },          // silence
        { 1.0e-7, "  -inf" },       // below -120 dB
        { 1.0e-6, "-120.00" },      // -120 dB itself is shown
        { 0.5, " -6.02" },
        { 1.0, "  0.00" },
        { -1.0, "  -inf" },         // no level is negative: treated as silence
    };
    for (const auto& c : cases)
        EXPECT_EQ (peakDbText (c.level), c.text) << c.level;

    EXPECT_EQ (peakText ("sum ", 0.0, false, 0.0), "sum   -inf dB ");
    EXPECT_EQ (peakText ("kick ", 0.5, true, 1.0), "kick  -6.02 dB  TP  0.00");
    EXPECT_EQ (levelText (0.5f), " -6.02 dB");
    EXPECT_EQ (levelText (-0.5f), " -6.02 dB");
    EXPECT_EQ (levelText (0.0f), " -inf dB");
    EXPECT_EQ (frequencyText (440.5f), "440.50 hz");
    EXPECT_EQ (frequencyText (1234.9f), "1234 hz");
}

TEST (Measurement, NineLinesJoinedByCrLf)
{
    const auto m = measureSpan (0.25f, 0.5f, 44100.0, 44100.0, -6.0f);
    EXPECT_EQ (measurementText (m),
               "Db value: -6.00\r\nstart ms: 250.00\r\nstart smp: 11025\r\nend ms: 500.00\r\nend smp: 22050\r\n"
               "duration ms: 250.00\r\nduration smp: 11025\r\nfrequency Hz: 4.00\r\nnote : ");
}

TEST (Measurement, NoteNamesTruncateAndSpansOfNoLengthReportOneHertz)
{
    struct Name { int note; const char* name; };
    for (const auto& c : { Name { 60, "C3" }, Name { 69, "A3" }, Name { 68, "G#3" }, Name { 0, "C-2" },
                           Name { 127, "G8" }, Name { -1, "" }, Name { 128, "" } })
        EXPECT_EQ (measurementNoteName (c.note), c.name) << c.note;

    // A span of 1/450 s names A3, one of 1/439 s G#3.
    struct Span { double hz; const char* name; };
    for (const auto& c : { Span { 450.0, "A3" }, Span { 439.0, "G#3" }, Span { 8.0, "C-2" }, Span { 7.0, "" } })
    {
        const auto m = measureSpan (0.0f, (float) (1.0 / c.hz), 44100.0, 44100.0, 0.0f);
        EXPECT_NEAR (m.frequency, c.hz, c.hz * 1e-4);
        EXPECT_EQ (measurementNoteName (m.note), c.name) << c.hz;
    }

    // Shorter than 1 ms: above 1000 Hz. No length at all: 1 Hz, never inf.
    EXPECT_GT (measureSpan (0.0f, 0.0005f, 1000.0, 1000.0, 0.0f).frequency, 1000.0);
    const auto none = measureSpan (0.3f, 0.3f, 44100.0, 44100.0, 0.0f);
    EXPECT_EQ (none.frequency, 1.0);
    EXPECT_TRUE (measurementText (none).contains ("frequency Hz: 1.00\r\n"));
    EXPECT_EQ (measureSpan (0.0f, 0.5f, 44100.0, 0.0, 0.0f).frequency, 1.0);   // no rate: no span
}

TEST (LoudnessBox, TextLinesFlagsAndNameCut)
{
    TLOUDNESS_VALUES v;
    v.short_term = -14.04f;
    v.integrated = -23.0f;
    v.range = 5.26f;
    TLOUDNESS_FLAGS all;
    EXPECT_EQ (all.count(), 8);
    EXPECT_EQ (loudnessText (all, "a name of twenty ch.", v),
               "LUFS \r\na name of tw\r\nSt -14.0\r\nMSt    -inf\r\nMmt    -inf\r\nMMmt    -inf\r\nInteg" "r -23.0\r\nRange  5.3\r\n");

    TLOUDNESS_FLAGS some;
    some.header = some.source_name = some.max_short_term = some.momentary = some.max_momentary = false;
    EXPECT_EQ (some.count(), 3);
    EXPECT_EQ (loudnessText (some, "Sum", v), "St -14.0\r\nInteg" "r -23.0\r\nRange  5.3\r\n");
}

TEST (LoudnessBox, UnmeasuredMeterReadsInfAndNoRange)
{
    // what the block shows before any sound: the five levels "-inf", the range 0
    const TLOUDNESS meter;
    const auto v = loudnessValuesOf (meter);
    const TLOUDNESS_FLAGS all;
    const juce::String expected = "LUFS \r\nSum\r\nSt    -inf\r\nMSt    -inf\r\nMmt    -inf\r\nMMmt    -inf\r\n"
                                  "Integ" "r    -inf\r\nRange  0.0\r\n";
    EXPECT_EQ (loudnessText (all, "Sum", v), expected);
    EXPECT_EQ (loudnessText (all, "Sum", TLOUDNESS_VALUES {}), expected);
}

TEST (LoudnessBox, PlacementBottomSplitterOrTop)
{
    struct Case { int placement; float split; float y; };
    // 8 lines of 12: 98.4 high; 10 pixels above the bottom of 169 rounds down to 60.
    const Case cases[] = { { 0, 0.5f, 60.0f }, { 1, 0.5f, 84.0f }, { 1, 0.25f, 42.0f }, { 7, 0.5f, 0.0f } };
    for (const auto& c : cases)
    {
        const auto box = loudnessBoxFor (960, 169, 80, 8, 12.0f, c.placement, c.split);
        EXPECT_EQ (box.getY(), c.y) << c.placement;
        EXPECT_EQ (box.getX(), 960.0f - 10.0f - 80.0f);
        EXPECT_FLOAT_EQ (box.getHeight(), 8.2f * 12.0f);
        EXPECT_EQ (box.getWidth(), 80.0f);
    }
}

TEST (Overlay, ValueDialogLabelAnswerAndCancel)
{
    EXPECT_EQ (valueDialogLabel (-24.0, 12.0), "Enter value: -24.0 - 12.0");
    EXPECT_EQ (valueDialogLabel (0.0, 100.0), "Enter value: 0.0 - 100.0");
    EXPECT_EQ (valueDialogText (-6.02), "-6");
    EXPECT_EQ (valueDialogText (25.0), "25");

    struct Case { const char* typed; bool applied; double answer; };
    const Case cases[] = {
        { "20", true, 12.0 },      // clamped to the maximum
        { "-30", true, -24.0 },
        { "-3.5", true, -3.5 },
        { "text", true, 0.0 },     // no number reads 0
        { "nan", true, 0.0 },
        { "20", false, -6.02 },    // Cancel keeps the current value
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (valueDialogAnswer (c.typed, c.applied, -6.02, -24.0, 12.0), c.answer) << c.typed;
    // A text that reads 0 is clamped into a range that excludes 0.
    EXPECT_DOUBLE_EQ (valueDialogAnswer ("x", true, 50.0, 10.0, 100.0), 10.0);
}

TEST (Overlay, DbLineLevelGainLabelAndCap)
{
    TDB_LINE line;
    setDbLineLevel (line, -6.02f);
    EXPECT_NEAR (line.gain, 0.5f, 1e-4);
    EXPECT_EQ (line.label, "-6.02");

    setDbLineLevel (line, 20.0f);
    EXPECT_EQ (line.db, 12.0f);
    EXPECT_EQ (line.label, "12.00");
    EXPECT_NEAR (line.gain, std::pow (10.0f, 0.6f), 1e-4);

    // No number, or -inf: the line stays where it was.
    setDbLineLevel (line, std::nanf (""));
    setDbLineLevel (line, -INFINITY);
    EXPECT_EQ (line.db, 12.0f);

    // A drag to the centre line or over a flat scale gives no level; elsewhere a finite one.
    EXPECT_FALSE (dbLineDragLevel (84.5f, 169.0f, 0.0f).has_value());
    EXPECT_FALSE (dbLineDragLevel (10.0f, 50.0f, 50.0f).has_value());
    ASSERT_TRUE (dbLineDragLevel (42.25f, 169.0f, 0.0f).has_value());
    EXPECT_NEAR (*dbLineDragLevel (42.25f, 169.0f, 0.0f), -6.0206f, 1e-3);
}

TEST (Overlay, GestureArithmetic)
{
    // Markers stop at 0.99 and 0.
    EXPECT_FLOAT_EQ (markerAtX (2000.0f, 960, 0.0, 1.0), 0.99f);
    EXPECT_FLOAT_EQ (markerAtX (-50.0f, 960, 0.0, 1.0), 0.0f);
    EXPECT_FLOAT_EQ (markerAtX (480.0f, 960, 0.5, 1.0), 0.75f);
    EXPECT_FLOAT_EQ (markerAtX (480.0f, 0, 0.5, 1.0), 0.5f);

    // Roll wraps with floor modulo; an event at x <= 0 resets it.
    EXPECT_NEAR (rollAfterDrag (0.0f, -0.25, 1.0, 10.0f), 0.75f, 1e-6);
    EXPECT_NEAR (rollAfterDrag (0.9f, 0.2, 1.0, 10.0f), 0.1f, 1e-6);
    EXPECT_EQ (rollAfterDrag (0.5f, 0.1, 1.0, 0.0f), 0.0f);

    // Scale 0.2..6; CTRL is ten times finer.
    EXPECT_FLOAT_EQ (scaleAfterDrag (1.0f, 0.1, false), 0.875f);
    EXPECT_FLOAT_EQ (scaleAfterDrag (1.0f, 0.1, true), 0.9875f);
    EXPECT_FLOAT_EQ (scaleAfterDrag (0.3f, 1.0, false), 0.2f);
    EXPECT_FLOAT_EQ (scaleAfterDrag (5.0f, -10.0, false), 6.0f);

    // Wheel up zooms in around the mouse, not at the minimum span; wheel down zooms out.
    const auto in = wheelZoomRange ({ 0.0, 1.0 }, 480, 960, 0.5, false, false);
    ASSERT_TRUE (in.has_value());
    EXPECT_NEAR (in->start, 0.3, 1e-9);
    EXPECT_NEAR (in->end, 0.7, 1e-9);
    EXPECT_FALSE (wheelZoomRange ({ 0.5, 0.5005 }, 480, 960, 0.5, false, true).has_value());
    EXPECT_TRUE (wheelZoomRange ({ 0.5, 0.5005 }, 480, 960, -0.5, false, true).has_value());

    // Drag: horizontal pans by the span; vertical zooms around the mouse, stopping at the minimum.
    const auto pan = dragZoomRange ({ 0.25, 0.75 }, 0.1, 0.0, true, 480, 960, false);
    EXPECT_NEAR (pan->start, 0.2, 1e-9);
    EXPECT_NEAR (pan->end, 0.7, 1e-9);
    const auto zoomIn = dragZoomRange ({ 0.0, 1.0 }, 0.0, 0.1, false, 240, 960, false);
    EXPECT_NEAR (zoomIn->start, 0.0625, 1e-9);
    EXPECT_NEAR (zoomIn->end, 0.8125, 1e-9);
    EXPECT_FALSE (dragZoomRange ({ 0.5, 0.5005 }, 0.0, 0.1, false, 240, 960, true).has_value());

    // A zoom range of no length shows nothing: no division by zero.
    EXPECT_EQ (fractionToX (0.5, 0.3, 0.3, 960), -1.0f);
    EXPECT_FLOAT_EQ (fractionToX (0.5, 0.25, 0.75, 960), 480.0f);
}

TEST (OverlayReadout, PeakCrossPlacesAndGuards)
{
    // Still display: the index mapped through the zoom range.
    EXPECT_EQ (peakCrossXStatic (11025.0f, 44100.0, 0.0, 1.0, 960).value(), 240);
    EXPECT_EQ (peakCrossXStatic (11025.0f, 44100.0, 0.25, 0.5, 960).value(), 0);
    EXPECT_FALSE (peakCrossXStatic (11025.0f, 0.0, 0.0, 1.0, 960).has_value());
    EXPECT_FALSE (peakCrossXStatic (11025.0f, 44100.0, 0.5, 0.0, 960).has_value());

    // Scroll mode: shifted with the image, then through the bar.
    EXPECT_EQ (peakCrossXScroll (11025.0f, 44100.0, 100, 0.0, 1.0, 960).value(), 340);
    EXPECT_EQ (peakCrossXScroll (11025.0f, 44100.0, 800, 0.0, 1.0, 960).value(), 80);
    EXPECT_EQ (peakCrossXScroll (11025.0f, 44100.0, -100, 0.0, 1.0, 960).value(), 140);
    EXPECT_FALSE (peakCrossXScroll (11025.0f, 44100.0, 0, 0.0, 1.0, 0).has_value());
    EXPECT_FALSE (peakCrossXScroll (11025.0f, 44100.0, 0, 0.4, 0.4, 960).has_value());
}

TEST (OverlayReadout, HoverBoxesBesideTheMouse)
{
    THOVER_BOXES boxes;
    boxes.value_box.setSize (84, 60);
    boxes.label_box.setSize (60, 30);
    boxes.db_text_box.setSize (60, 14);
    const juce::Rectangle<int> wave (0, 0, 960, 169);
    const float ts = 1.2f;

    const auto upper = placeHoverBoxes (boxes, { 300, 40 }, wave, 960, 169, ts, false);
    EXPECT_EQ (upper.db_text_box.getPosition(), juce::Point<int> (888, 28));
    EXPECT_EQ (upper.label_box.getPosition(), juce::Point<int> (300 - 24 - 36, 40 - 24 + 6));
    EXPECT_EQ (upper.value_box.getPosition(), juce::Point<int> (867, 24));

    const auto lower = placeHoverBoxes (boxes, { 10, 150 }, wave, 960, 169, ts, true);
    EXPECT_EQ (lower.db_text_box.getY(), 150);
    EXPECT_EQ (lower.label_box.getPosition(), juce::Point<int> (0, 169 - 36));
    EXPECT_EQ (lower.value_box.getPosition(), juce::Point<int> (34, 169 - 60));

    EXPECT_EQ (peakBoxFor (960, 1.0f, true), juce::Rectangle<int> (960 - 20 - 300 - 8, 0, 300, 13));
    EXPECT_EQ (peakBoxFor (960, 1.0f, false), juce::Rectangle<int> (960 - 300 - 8, 0, 300, 13));
    EXPECT_EQ (valueBoxHeightFor (60, 3, 1.2f), 48);
    EXPECT_EQ (valueBoxHeightFor (10, 0, 1.2f), 0);
    EXPECT_EQ (samplePositionAt (480, 960, 0.0, 1.0, 44100.0), 22050.0);
    EXPECT_EQ (samplePositionAt (480, 0, 0.25, 1.0, 400.0), 100.0);
}
