// The value dialog's and the name dialog's rules, the dialogs themselves answered by a timer
// (they open and return at once, and answer when they close, only while their toolbar
// exists), and the WAV bounce read back with the framework's WAV reader.
#include "tests/toolbar_fixture.h"
#include "tests/editor_fixture.h"
#include "tests/state_fixture.h"
#include "editor/toolbar/wav_bounce.h"
#include "engine/slot_operations.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

// Each case goes through valueDialogResult with the range 0 to 16777215 and the given rate. An
// answer in ms is scaled by the rate: 10 ms at 48000 Hz gives 10 * 48000 / 1000 = 480 samples. An
// answer in samples is taken as typed, with leading spaces and fractions kept ("  12.75" gives
// 12.75). Negative, unparsable and NaN text end at the low bound 0. Overlarge text, including
// "1e999" which overflows a double, ends at the top bound. Cancel returns the current value, 5.
TEST (ValueDialog, AnswersBecomeSamplesWithinTheRange)
{
    struct Case { const char* text; int result; double rate; double current; double expected; };
    const Case cases[] = {
        { "10", VALUE_MS, 48000.0, 5.0, 480.0 },
        { "10", VALUE_SAMPLES, 48000.0, 5.0, 10.0 },
        { "-5", VALUE_SAMPLES, 48000.0, 5.0, 0.0 },
        { "20000000", VALUE_SAMPLES, 48000.0, 5.0, 16777215.0 },
        { "abc", VALUE_SAMPLES, 48000.0, 5.0, 0.0 },
        { "  12.75", VALUE_SAMPLES, 48000.0, 5.0, 12.75 },
        { "1e999", VALUE_MS, 48000.0, 5.0, 16777215.0 },
        { "nan", VALUE_SAMPLES, 48000.0, 5.0, 0.0 },
        { "10", VALUE_CANCEL, 48000.0, 5.0, 5.0 },
    };
    // The text and the button index are streamed onto a failure so the failing case can be told
    // apart.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (valueDialogResult (c.result, c.text, c.current, 0.0, 16777215.0, c.rate), c.expected)
            << c.text << " / " << c.result;
}

// The current value is shown with no decimals, and NaN is shown as "0". The label prints both
// bounds with one decimal place.
TEST (ValueDialog, ShowsTheCurrentValueAsAWholeNumber)
{
    EXPECT_EQ (valueDialogText (16777215.0), "16777215");
    EXPECT_EQ (valueDialogText (480.0), "480");
    EXPECT_EQ (valueDialogText (0.0), "0");
    EXPECT_EQ (valueDialogText (std::nan ("")), "0");
    EXPECT_EQ (valueDialogLabel (0.0, 16777215.0), "Enter value: 0.0 - 16777215.0");
}

// The dialog returns from askValue at once and reports its answer only when it closes. Cancel
// would make valueDialogResult give back the current value 16777215, so a result of -1 there shows
// that the callback is not called at all.
TEST (ValueDialog, TheDialogAnswersWhenItClosesAndCancelAnswersNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    TTOOLBAR_FIXTURE f;
    // The rate is needed for the ms case: 10 ms becomes 480 samples.
    f.store().sample_rate = 48000.0;

    struct Case { int result; double expected; };
    for (const auto& c : { Case { VALUE_MS, 480.0 }, Case { VALUE_CANCEL, -1.0 } })
    {
        // This runs once the dialog is up. It checks that the editor was prefilled with the
        // current value as whole-number text, then types the answer.
        answerModalLater (c.result, [] (juce::Component& dialog)
        {
            EXPECT_EQ (dynamic_cast<juce::AlertWindow&> (dialog).getTextEditorContents ("text"), "16777215");
            typeInto (dialog, "10");
        });
        // -1 lies outside the range asked for, so any call to the callback would overwrite it.
        double answer = -1.0;
        f.bar().askValue ("Global Latency offset", 16777215.0, 0.0, 16777215.0, [&answer] (double v) { answer = v; });
        EXPECT_EQ (answer, -1.0);   // open: no answer yet
        // This pumps the message loop until the dialog has closed; only after that may the
        // callback have run.
        EXPECT_TRUE (runUntilNoModal());
        EXPECT_DOUBLE_EQ (answer, c.expected) << c.result;
    }
}

// Twenty letters go in and only the first sixteen stay. In the second insert, '/' and the two-byte
// UTF-8 'é' are dropped, while space, '-', '+', '_', '.' and digits pass.
TEST (NameDialog, FilterKeepsSixteenAllowedCharacters)
{
    juce::TextEditor editor;
    applyNameFilter (editor);
    editor.insertTextAtCaret ("abcdefghijKLMNOPQRST");
    EXPECT_EQ (editor.getText(), "abcdefghijKLMNOP");

    editor.setText ("");
    editor.insertTextAtCaret (juce::String::fromUTF8 ("a/b\xc3\xa9 c-+_.9"));
    EXPECT_EQ (editor.getText(), "ab c-+_.9");
    EXPECT_EQ (juce::String (NAME_CHARACTERS).length(), 67);
}

// A name applied at either end of an original/copy pair lands on both slots as given, trailing
// spaces included. The dialog's prefilled text is the stored name with trailing spaces cut.
TEST (NameDialog, AppliedNameReachesThePositionAndItsCopies)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    // The copy at 17 must exist, or the checks on slot 17 below would test nothing.
    ASSERT_TRUE (copyPosition (s, 1, 17).done);

    // With use_daw_text set by the fixture, the label carries the override warning; with it
    // cleared, only the plain prompt remains.
    EXPECT_EQ (nameDialogLabel (s), "Name: ! use daw txt on - daw will override !");
    s.use_daw_text = 0;
    EXPECT_EQ (nameDialogLabel (s), "Name: ");
    s.slots[1].name = "snare  ";
    EXPECT_EQ (nameDialogText (s, 1), "snare");

    // On the original: original and copy.
    applySoundName (f.record(), 1, "bass ");
    EXPECT_EQ (s.slots[1].name, "bass ");
    EXPECT_EQ (s.slots[17].name, "bass ");
    // Applying a name raises refresh_toolbar so the toolbar picks up the new label.
    EXPECT_EQ (s.refresh_toolbar, 1);

    // On the copy: the original and the copy itself.
    applySoundName (f.record(), 17, "sub");
    EXPECT_EQ (s.slots[1].name, "sub");
    EXPECT_EQ (s.slots[17].name, "sub");

    // Position 128 is outside the slots; the test only requires the call to return without effect.
    applySoundName (f.record(), 128, "x");   // no such position: nothing
}

// The typed "kick/é drum 12345678" loses '/' and 'é' to the filter, giving "kick drum 12345678"
// (18 characters), which is cut to 16 as "kick drum 123456". Button 0 leaves the stored "0  "
// untouched. Either way, the close callback runs once per dialog.
TEST (NameDialog, TheDialogRenamesThroughItsFilterWhenItClosesAndCancelChangesNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    s.slots[0].name = "0  ";

    // This helper schedules the answer for the next dialog. The dialog is expected to show "0",
    // the stored "0  " without its trailing spaces.
    auto answer = [] (juce::String typed, int result)
    {
        answerModalLater (result, [typed] (juce::Component& dialog)
        {
            auto& window = dynamic_cast<juce::AlertWindow&> (dialog);
            EXPECT_EQ (window.getTextEditorContents ("text"), "0");
            auto* text = window.getTextEditor ("text");
            // What the window's own filter lets through (typing into a focused editor
            // under the virtual display is not reliable).
            text->setText ({});
            auto* filter = text->getInputFilter();
            // Inside the lambda this ASSERT only returns from the lambda. The dialog is still
            // closed with the given button.
            ASSERT_NE (filter, nullptr);
            text->setText (filter->filterNewText (*text, typed));
        });
    };

    int closed = 0;
    answer (juce::String::fromUTF8 ("kick/\xc3\xa9 drum 12345678"), 0);
    f.bar().editSoundName (0, [&closed] { ++closed; });
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_EQ (s.slots[0].name, "0  ");
    EXPECT_EQ (closed, 1);

    answer (juce::String::fromUTF8 ("kick/\xc3\xa9 drum 12345678"), 1);
    f.bar().editSoundName (0, [&closed] { ++closed; });
    // The name dialog, like the value dialog, has applied nothing while it is still open.
    EXPECT_EQ (s.slots[0].name, "0  ");   // open: nothing applied yet
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_EQ (s.slots[0].name, "kick drum 123456");
    // The toolbar cell's label follows the rename without any further call.
    EXPECT_EQ (f.bar().cells[0].label, "kick drum 123456");
    EXPECT_EQ (closed, 2);
}

// Each case opens a different modal window through the toolbar's own mouse handling: a
// double-click on the latency cell, a ctrl double-click on sound cell 0, and a right-click on the
// freeze cell. The toolbar is destroyed while that window is open. Afterwards, none of the state
// the answer would have touched may change, and no repaint may happen.
TEST (ModalOwnerGone, TheToolbarsDialogsAndBounceChooserDoNothingAfterTheToolbarWentAway)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrl (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    struct Case { const char* what; int cell; juce::ModifierKeys mods; bool doubleClick; };
    const Case cases[] = {
        { "latency dialog", CELL_LAT, left, true },
        { "sound name dialog", 0, ctrl, true },
        { "bounce chooser", CELL_FREEZE, right, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TTOOLBAR_FIXTURE f;
        auto& s = f.store();
        // In view 0 the latency cell edits the global offset, which is preset to 7 to detect any
        // write.
        s.view.setMode (0);
        s.global_latency = 7;
        s.slots[0].name = "kick";
        s.view.visible_start = 0;
        // A non-empty visible range, so that a bounce that ran would have samples to write.
        s.view.visible_end = 100;
        // Cleared so that any redraw request made by a late answer would show.
        s.redraw_waves = 0;
        const auto file = f.home.documents.getChildFile ("gone.wav");

        // Answered, after the host closed the editor (and the toolbar with it) meanwhile.
        answerModalLater (1, [&f, file] (juce::Component& dialog)
        {
            // Every case gets both a typed value and a file name, so whichever window is open has
            // an answer ready. The toolbar is then destroyed before the window closes.
            typeInto (dialog, "123");
            nameFileIn (dialog, file);
            f.toolbar.reset();
        });
        f.hover (c.cell);
        const auto event = f.event (f.centreOf (c.cell), c.mods);
        if (c.doubleClick)
            f.bar().mouseDoubleClick (event);
        else
            f.bar().mouseDown (event);
        EXPECT_TRUE (runUntilNoModal());

        // A null toolbar confirms the reset inside the answer actually ran before the checks
        // below.
        EXPECT_EQ (f.toolbar, nullptr);
        EXPECT_EQ (s.global_latency, 7);
        EXPECT_EQ (s.slots[0].name, "kick");
        EXPECT_FALSE (file.exists());
        EXPECT_TRUE (f.record().last_bounce_path.isEmpty());
        EXPECT_EQ (s.redraw_waves, 0);
        EXPECT_EQ (f.repaints, 0);
    }
}

// The latency dialog writes to the field that was shown when it opened, even if a host restore
// switched the view while it was open. Position 2 is view 5 and position 3 is view 6. For example,
// opening in view 5, restoring view 6 and answering 10 ms at 48000 Hz puts 480 into position 2 and
// leaves position 3 at 8.
TEST (AnswerTarget, TheLatencyAnswerGoesToTheFieldAskedAboutWhateverTheHostRestoredMeanwhile)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    // Views: 0 sum (the global offset), 3 + p position p (its own offset).
    struct Case { const char* what; int viewAtOpen; int viewRestored; int button; int32_t position2, position3, global; };
    const Case cases[] = {
        { "position 2, restored to sum, Samples", 5, 0, VALUE_SAMPLES, 123, 8, 5 },
        { "sum, restored to position 3, Samples", 0, 6, VALUE_SAMPLES, 7, 8, 123 },
        { "position 2, restored to position 3, Ms", 5, 6, VALUE_MS, 480, 8, 5 },
        { "position 2, nothing restored, Samples", 5, -1, VALUE_SAMPLES, 123, 8, 5 },
        { "position 2, restored to sum, Cancel", 5, 0, VALUE_CANCEL, 7, 8, 5 },
        { "sum, restored to position 3, Cancel", 0, 6, VALUE_CANCEL, 7, 8, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TTOOLBAR_FIXTURE f (4);   // positions 0 to 3
        auto& s = f.store();
        s.sample_rate = 48000.0;
        s.slots[2].latency = 7;
        s.slots[3].latency = 8;
        s.global_latency = 5;

        // The block the host restores while the dialog is open: the same offsets, another view.
        TBYTES block;
        // The block is saved in the restored view after the offsets are set, so restoring it
        // changes only the view. A value of -1 means no restore, which leaves the block empty.
        if (c.viewRestored >= 0)
        {
            s.view.setMode (c.viewRestored);
            block = hostSave (*f.instances[0]);
        }
        // The view at open is set after the save, so the block still holds the other view.
        s.view.setMode (c.viewAtOpen);

        answerModalLater (c.button, [&f, &block, &c] (juce::Component& dialog)
        {
            // The restore happens while the dialog is open, before its answer is typed.
            if (! block.empty())
                hostRestore (*f.instances[0], block);
            typeInto (dialog, c.button == VALUE_MS ? "10" : "123");
        });
        f.hover (CELL_LAT);
        f.bar().mouseDoubleClick (f.event (f.centreOf (CELL_LAT)));
        EXPECT_TRUE (runUntilNoModal());

        // The view really was changed by the restore, yet the offsets below follow the view at
        // open.
        EXPECT_EQ (s.view.mode, c.viewRestored >= 0 ? c.viewRestored : c.viewAtOpen);
        EXPECT_EQ (s.slots[2].latency, c.position2);
        EXPECT_EQ (s.slots[3].latency, c.position3);
        EXPECT_EQ (s.global_latency, c.global);
    }
}

namespace
{
// What happens to the instance at position 2 while a dialog about it is open.
enum TMEANWHILE { NOTHING, REMOVED, REPLACED, MOVED };

// Who holds a position after the dialog: the instance asked about (built at 2), the other
// one (built at 3), one built while the dialog was open, or nobody.
enum THOLDER { ASKED, OTHER, NEWER, NOBODY };
}

// The answer follows the instance that was asked about. When that instance moves from 2 to 3, the
// answer lands at 3 and the instance previously at 3 ends up at 2. When it is removed, or replaced
// by a newly built one, the answer is dropped: the freed or new position keeps 0 latency and an
// empty or default name. Cancel never changes anything.
TEST (AnswerFollowsInstance, TheAnswerReachesTheInstanceAskedAboutWhereverItIsOrNoneOnceItIsGone)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    constexpr bool NAME = true, LATENCY = false;
    // With OK set to 1, one case table serves both dialogs.
    constexpr int OK = 1, CANCEL = 0;   // VALUE_SAMPLES and the name dialog's Apply are both 1
    struct Case
    {
        const char* what;
        bool name;
        TMEANWHILE meanwhile;
        int button;
        THOLDER holder2, holder3;
        int32_t latency2, latency3;
        const char* name2;
        const char* name3;
    };
    // Before: position 2 "snare" 7 samples, position 3 "hat" 8; the answer is "kick" or 123.
    const Case cases[] = {
        { "latency, nothing, OK", LATENCY, NOTHING, OK, ASKED, OTHER, 123, 8, "snare", "hat" },
        { "latency, nothing, Cancel", LATENCY, NOTHING, CANCEL, ASKED, OTHER, 7, 8, "snare", "hat" },
        { "latency, removed, OK", LATENCY, REMOVED, OK, NOBODY, OTHER, 0, 8, "", "hat" },
        { "latency, removed, Cancel", LATENCY, REMOVED, CANCEL, NOBODY, OTHER, 0, 8, "", "hat" },
        { "latency, replaced, OK", LATENCY, REPLACED, OK, NEWER, OTHER, 0, 8, "2", "hat" },
        { "latency, replaced, Cancel", LATENCY, REPLACED, CANCEL, NEWER, OTHER, 0, 8, "2", "hat" },
        { "latency, moved, OK", LATENCY, MOVED, OK, OTHER, ASKED, 8, 123, "hat", "snare" },
        { "latency, moved, Cancel", LATENCY, MOVED, CANCEL, OTHER, ASKED, 8, 7, "hat", "snare" },
        { "name, nothing, OK", NAME, NOTHING, OK, ASKED, OTHER, 7, 8, "kick", "hat" },
        { "name, nothing, Cancel", NAME, NOTHING, CANCEL, ASKED, OTHER, 7, 8, "snare", "hat" },
        { "name, removed, OK", NAME, REMOVED, OK, NOBODY, OTHER, 0, 8, "", "hat" },
        { "name, removed, Cancel", NAME, REMOVED, CANCEL, NOBODY, OTHER, 0, 8, "", "hat" },
        { "name, replaced, OK", NAME, REPLACED, OK, NEWER, OTHER, 0, 8, "2", "hat" },
        { "name, replaced, Cancel", NAME, REPLACED, CANCEL, NEWER, OTHER, 0, 8, "2", "hat" },
        { "name, moved, OK", NAME, MOVED, OK, OTHER, ASKED, 8, 7, "hat", "kick" },
        { "name, moved, Cancel", NAME, MOVED, CANCEL, OTHER, ASKED, 8, 7, "hat", "snare" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TTOOLBAR_FIXTURE f (4);   // positions 0 to 3; the toolbar is the first instance's
        auto& s = f.store();
        s.sample_rate = 48000.0;
        s.global_latency = 5;
        s.slots[2].latency = 7;
        s.slots[2].name = "snare";
        s.slots[3].latency = 8;
        s.slots[3].name = "hat";
        // View 5 is the sound view of position 2, so the latency cell edits position 2's own
        // offset.
        s.view.setMode (5);   // the sound view of position 2

        // A restore of the asked instance's own block, saved as if from position 3: it moves there.
        auto moved = blockOf (hostSave (*f.instances[2]));
        moved.view.instance_index = 3;

        // The records are taken by address before the dialog opens, so holders can be compared by
        // identity afterwards. `newer` is only set in the replaced case.
        const DATA_MANAGER* asked = &f.record (2);
        const DATA_MANAGER* other = &f.record (3);
        const DATA_MANAGER* newer = nullptr;
        answerModalLater (c.button, [&f, &c, &moved, &newer] (juce::Component& dialog)
        {
            // Destroying the instance at 2 frees its position. In the replaced case, the processor
            // built next takes that position, with default name "2".
            if (c.meanwhile == REMOVED || c.meanwhile == REPLACED)
                f.instances[2].reset();
            if (c.meanwhile == REPLACED)
            {
                f.instances.push_back (std::make_unique<TrelvikAudioProcessor>());
                newer = &f.instances.back()->record;
            }
            if (c.meanwhile == MOVED)
                hostRestore (*f.instances[2], moved);
            typeInto (dialog, c.name ? "kick" : "123");
        });
        // The name dialog opens from the sound cell of position 2 with a ctrl double-click. The
        // latency dialog opens from the latency cell in the view of position 2.
        const int cell = c.name ? 2 : CELL_LAT;
        const auto mods = c.name ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)
                                 : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        f.hover (cell);
        f.bar().mouseDoubleClick (f.event (f.centreOf (cell), mods));
        EXPECT_TRUE (runUntilNoModal());

        auto holder = [&] (THOLDER h) { return h == ASKED ? asked : h == OTHER ? other : h == NEWER ? newer : nullptr; };
        EXPECT_EQ (s.slots[2].data.load(), holder (c.holder2));
        EXPECT_EQ (s.slots[3].data.load(), holder (c.holder3));
        EXPECT_EQ (s.slots[2].latency, c.latency2);
        EXPECT_EQ (s.slots[3].latency, c.latency3);
        EXPECT_EQ (s.slots[2].name, juce::String (c.name2));
        EXPECT_EQ (s.slots[3].name, juce::String (c.name3));
        // The global offset and positions 0 and 1 stay as set, whatever happened to position 2.
        EXPECT_EQ (s.global_latency, 5);   // a position was asked about, never the global offset
        EXPECT_EQ (s.slots[0].latency, 0);
        EXPECT_EQ (s.slots[1].latency, 0);

        // An instance built afterwards (at 2 when it is free) starts clean.
        auto& later = *f.instances.emplace_back (std::make_unique<TrelvikAudioProcessor>());
        const int at = later.record.instance_index;
        // With positions 0 to 3 all held, a new instance goes to 4. Only when position 2 was freed
        // and left empty does it take 2. Either way it starts with latency 0 and its position
        // number as its name, carrying nothing of the answer.
        EXPECT_EQ (at, c.holder2 == NOBODY ? 2 : 4);
        EXPECT_EQ (s.slots[at].latency, 0);
        EXPECT_EQ (s.slots[at].name, juce::String (at));
    }
}

namespace
{
// Holds what readWav recovers from a file. The zero defaults stay if the file cannot be opened as
// WAV, so tests comparing these fields fail instead of crashing.
struct TREAD_BACK
{
    int channels = 0;
    int64_t samples = 0;
    double rate = 0;
    int bits = 0;
    bool floating = false;
    juce::AudioBuffer<float> buffer;
};

// Opens the file with the framework's WAV reader; passing true hands the stream to the reader even
// when opening fails. Both channel flags are true so stereo files fill both buffer channels. The
// length is cast to int, which holds for the short test files.
TREAD_BACK readWav (const juce::File& file)
{
    TREAD_BACK r;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return r;
    r.channels = (int) reader->numChannels;
    r.samples = reader->lengthInSamples;
    r.rate = reader->sampleRate;
    r.bits = (int) reader->bitsPerSample;
    r.floating = reader->usesFloatingPointData;
    r.buffer.setSize (r.channels, (int) r.samples);
    reader->read (&r.buffer, 0, (int) r.samples, 0, true, true);
    return r;
}
}

// The visible range 100 to 1100 gives 1000 samples starting at trace index 100. Each written
// sample must equal its trace value exactly. The tiny ramp added to the sine makes rounding
// through any narrower format change values, which the exact compare would catch.
TEST (WavBounce, WritesTheVisibleRangeBitExact)
{
    TTOOLBAR_FIXTURE f (2);
    auto& s = f.store();
    s.sample_rate = 48000.0;
    for (int i = 0; i < 2000; ++i)
    {
        s.traces[0][0][i] = std::sin (0.01f * (float) i) * 0.5f + 1.0e-7f * (float) i;
        s.traces[0][1][i] = -0.25f * (float) (i % 7);
        s.traces[2][0][i] = 0.125f;
        s.traces[2][1][i] = 0.75f;
    }
    s.view.visible_start = 100;
    s.view.visible_end = 1100;

    struct Case { int mode; int view; int channels; int block; int first; };
    // View 4 is the sound view of position 1 and reads block 2 instead of block 0.
    const Case cases[] = {
        { 0, 0, 1, 0, 0 },   // L: the left trace
        { 1, 0, 1, 0, 1 },   // R: the right trace
        { 3, 0, 2, 0, 0 },   // S: left and right, as a stereo pair
        { 5, 0, 2, 0, 0 },   // M+S
        { 4, 4, 2, 2, 0 },   // sound view of position 1: its own block
    };
    const auto folder = f.home.documents.getChildFile ("bounces");
    folder.createDirectory();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        s.channel_mode = c.mode;
        s.view.setMode (c.view);
        const auto file = folder.getChildFile ("mode" + juce::String (c.mode) + ".wav");
        ASSERT_TRUE (bounceToFile (s, f.record(), file));
        const auto r = readWav (file);
        EXPECT_EQ (r.channels, c.channels);
        EXPECT_EQ (r.samples, 1000);
        EXPECT_EQ (r.rate, 48000.0);
        EXPECT_EQ (r.bits, 32);
        EXPECT_TRUE (r.floating);
        for (int ch = 0; ch < r.channels; ++ch)
        {
            // The first channel reads the case's first trace; a second channel always reads trace
            // 1.
            const int trace = ch == 0 ? c.first : 1;
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ (r.buffer.getSample (ch, i), s.traces[c.block][trace][100 + i]) << ch << " " << i;
        }
        // A successful bounce records the file's full path, and its folder as the last folder.
        EXPECT_EQ (f.record().last_bounce_path, file.getFullPathName());
        EXPECT_EQ (s.last_folder, folder.getFullPathName());
    }
}

// The bounce writes stereo in channel_mode 2, at 8 bytes per frame. The long bounce writes 5000
// frames and the short one 10. The file shrinks by exactly (5000 - 10) * 8 = 39920 bytes, so the
// old file is replaced, not overwritten in place.
TEST (WavBounce, EmptyRangesRewritesAndRangesPastTheTrace)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    s.channel_mode = 2;
    const auto file = f.home.documents.getChildFile ("take.wav");

    // A long bounce, then a short one to the same name: the file is the short one alone.
    s.view.visible_start = 0;
    s.view.visible_end = 5000;
    ASSERT_TRUE (bounceToFile (s, f.record(), file));
    const auto longSize = file.getSize();
    s.view.visible_end = 10;
    ASSERT_TRUE (bounceToFile (s, f.record(), file));
    EXPECT_LT (file.getSize(), longSize);
    EXPECT_EQ (readWav (file).samples, 10);
    EXPECT_EQ (file.getSize(), longSize - 4990 * 8);

    // An empty range (and a reversed one) writes a valid file without samples.
    for (int end : { 0, -50 })
    {
        // An end of 0 or -50 with start 0 gives a file with both channels and no frames.
        s.view.visible_end = end;
        ASSERT_TRUE (bounceToFile (s, f.record(), file));
        const auto r = readWav (file);
        EXPECT_EQ (r.channels, 2);
        EXPECT_EQ (r.samples, 0);
    }

    // A range that runs past the trace (or starts before it) reads zeros there.
    s.traces[0][0][TRACE_LENGTH - 1] = 0.5f;
    s.view.visible_start = TRACE_LENGTH - 2;
    s.view.visible_end = TRACE_LENGTH + 3;
    // The frames run from TRACE_LENGTH - 2 to TRACE_LENGTH + 2. Frame 1 is the last trace sample,
    // 0.5, and frames 2 to 4 lie past the trace and read 0.
    ASSERT_TRUE (bounceToFile (s, f.record(), file));
    auto r = readWav (file);
    ASSERT_EQ (r.samples, 5);
    EXPECT_EQ (r.buffer.getSample (0, 1), 0.5f);
    EXPECT_EQ (r.buffer.getSample (0, 2), 0.0f);
    EXPECT_EQ (r.buffer.getSample (0, 4), 0.0f);

    s.traces[0][0][0] = 0.25f;
    s.view.visible_start = -2;
    s.view.visible_end = 2;
    // The frames run from -2 to 1. Frame 0 lies before the trace and reads 0; frame 2 is trace
    // index 0, 0.25.
    ASSERT_TRUE (bounceToFile (s, f.record(), file));
    r = readWav (file);
    ASSERT_EQ (r.samples, 4);
    EXPECT_EQ (r.buffer.getSample (0, 0), 0.0f);
    EXPECT_EQ (r.buffer.getSample (0, 2), 0.25f);
}

// Mode 0 writes one channel and mode 2 two, both in view 0 over the first three samples.
TEST (WavBounce, TheFileHoldsTheseExactBytes)
{
    // Header and data pinned byte for byte, mono and stereo: the 32-bit float layout a
    // bounce has always had, whatever the way it reaches the disk.
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    s.sample_rate = 48000.0;
    const float left[] = { 0.5f, -1.0f, 0.25f };
    const float right[] = { 0.125f, 2.0f, -0.75f };
    for (int i = 0; i < 3; ++i)
    {
        s.traces[0][0][i] = left[i];
        s.traces[0][1][i] = right[i];
    }
    s.view.setMode (0);
    s.view.visible_start = 0;
    s.view.visible_end = 3;

    const char* const junk = "4a554e4b34000000" "0000000000000000000000000000000000000000000000000000"
                             "0000000000000000000000000000000000000000000000000000";
    struct Case { int mode; juce::String hex; };
    const Case cases[] = {
        { 0, juce::String ("524946466c00000057415645") + junk               // RIFF, size, WAVE, JUNK
                 + "666d7420100000000300010080bb000000ee020004002000"  // fmt: float, 1 ch, 48000 Hz, 32 bit
                 + "646174610c000000" "0000003f000080bf0000803e" },    // data: 0.5, -1, 0.25
        { 2, juce::String ("524946467800000057415645") + junk
                 + "666d7420100000000300020080bb000000dc050008002000"  // 2 channels
                 + "6461746118000000" "0000003f0000003e" "000080bf00000040" "0000803e000040bf" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        s.channel_mode = c.mode;
        const auto file = f.home.documents.getChildFile ("pinned.wav");
        ASSERT_TRUE (bounceToFile (s, f.record(), file));
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // With a group size of 0, toHexString runs lowercase byte pairs together, the same form as
        // the expected strings.
        EXPECT_EQ (juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0), c.hex);
    }
}

// A failed bounce returns false and leaves last_bounce_path and last_folder as the earlier good
// bounce set them. It also logs a line starting "Bounce failed: " at level 1.
TEST (WavBounce, UnwritableFolderKeepsTheOldPathAndSaysSo)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    s.view.visible_start = 0;
    s.view.visible_end = 100;
    const auto good = f.home.documents.getChildFile ("good.wav");
    ASSERT_TRUE (bounceToFile (s, f.record(), good));

    // A folder that does not exist, and one without write permission (root writes anywhere,
    // so that case only counts for other users).
    const auto missing = f.home.documents.getChildFile ("no such folder").getChildFile ("x.wav");
    EXPECT_FALSE (bounceToFile (s, f.record(), missing));
    EXPECT_EQ (f.record().last_bounce_path, good.getFullPathName());
    EXPECT_EQ (s.last_folder, f.home.documents.getFullPathName());
    EXPECT_FALSE (f.lines.empty());
    EXPECT_TRUE (f.lines.back().text.startsWith ("Bounce failed: "));
    EXPECT_EQ (f.lines.back().level, 1);

    if (::geteuid() != 0)
    {
        const auto locked = f.home.documents.getChildFile ("locked");
        locked.createDirectory();
        ::chmod (locked.getFullPathName().toRawUTF8(), 0500);
        // The folder is made read-only first and given write permission back afterwards, so the
        // test home can still be emptied.
        EXPECT_FALSE (bounceToFile (s, f.record(), locked.getChildFile ("y.wav")));
        EXPECT_EQ (f.record().last_bounce_path, good.getFullPathName());
        ::chmod (locked.getFullPathName().toRawUTF8(), 0700);
    }

    // A path that is a folder cannot be written either.
    EXPECT_FALSE (bounceToFile (s, f.record(), f.home.documents));
    EXPECT_EQ (f.record().last_bounce_path, good.getFullPathName());
}

// The samples are taken at the click that opens the chooser. The answer rewrites both traces
// before naming the file, yet the file holds the values from before the chooser opened. Button 0
// writes nothing and leaves the bounce path empty.
TEST (BounceTakesSamples, TheFileHoldsTheTraceOfTheClickNotOneChangedWhileTheChooserIsOpen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    struct Case { int result; bool written; };
    for (const auto& c : { Case { 1, true }, Case { 0, false } })
    {
        SCOPED_TRACE (c.result);
        TTOOLBAR_FIXTURE f;
        auto& s = f.store();
        // Mode 4 writes a stereo file, so both traces can be checked.
        s.channel_mode = 4;   // L+R: a stereo file
        s.view.setMode (0);
        s.view.visible_start = 0;
        s.view.visible_end = 1000;
        for (int i = 0; i < 1000; ++i)
        {
            s.traces[0][0][i] = 0.25f;
            s.traces[0][1][i] = -0.5f;
        }
        const auto file = f.home.documents.getChildFile ("taken.wav");

        answerModalLater (c.result, [&s, file] (juce::Component& box)
        {
            // The display runs on while the user picks the file: the next sweep overwrites the trace.
            for (int i = 0; i < 1000; ++i)
            {
                s.traces[0][0][i] = 0.75f;
                s.traces[0][1][i] = 0.125f;
            }
            EXPECT_TRUE (nameFileIn (box, file));
        });
        f.hover (CELL_FREEZE);
        f.bar().mouseDown (f.event (f.centreOf (CELL_FREEZE), juce::ModifierKeys::rightButtonModifier));
        EXPECT_TRUE (runUntilNoModal());
        // The button release comes after the chooser has closed. The checks that follow require it
        // to leave the file and the path as they are.
        f.bar().mouseUp (f.event (f.centreOf (CELL_FREEZE), {}));

        EXPECT_EQ (file.exists(), c.written);
        EXPECT_EQ (f.record().last_bounce_path, c.written ? file.getFullPathName() : juce::String());
        if (! c.written)
            continue;
        const auto r = readWav (file);
        ASSERT_EQ (r.channels, 2);
        ASSERT_EQ (r.samples, 1000);
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_EQ (r.buffer.getSample (0, i), 0.25f) << i;
            ASSERT_EQ (r.buffer.getSample (1, i), -0.5f) << i;
        }
    }
}
