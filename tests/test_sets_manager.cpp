// The sets manager (editor/panels/set_manager.h) and the set operations behind it
// (engine/set_operations.h), over live processors that share the store.
#include "editor/panels/set_manager.h"
#include "engine/set_operations.h"
#include "tests/instances_fixture.h"

#include <gtest/gtest.h>

namespace
{
// The sets view open, its grid laid out on page 0.
SET_MANAGER& openSets (TINSTANCES_FIXTURE& f)
{
    f.store().sets.sets_view = 1;
    f.panel().applyView();
    auto& m = f.panel().set_manager;
    m.setBounds (0, 0, 960, 160);
    return m;
}

void click (SET_MANAGER& m, int set, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const auto p = m.cells[set].getCentre().roundToInt();
    m.mouseDown (TINSTANCES_FIXTURE::event (m, p, mods));
    m.mouseUp (TINSTANCES_FIXTURE::event (m, p, {}));
}
}

TEST (SetsManager, ResetSetsAndTheTrimmedEmptyName)
{
    TINSTANCES_FIXTURE f (1);
    const auto& sets = f.store().sets;
    for (int i = 0; i < SET_COUNT; ++i)
    {
        EXPECT_EQ (sets.masks[i], 0x0008000F) << i;   // positions 0..3, group "A", "layers"
        EXPECT_TRUE (setNameIsBlank (sets, i));
    }
    struct Case { const char* name; bool blank; };
    for (const auto& c : { Case { " ", true }, Case { "", true }, Case { "  \t", true }, Case { " x ", false } })
    {
        f.store().sets.names.set (4, c.name);
        EXPECT_EQ (setNameIsBlank (sets, 4), c.blank) << c.name;
    }
    EXPECT_TRUE (setNameIsBlank (sets, -1));
    EXPECT_TRUE (setNameIsBlank (sets, 32));
}

TEST (SetsManager, StoreBuildsTheMaskFromGroupPositionsAndMode)
{
    TINSTANCES_FIXTURE f (1);
    auto& s = f.store();
    for (int p : { 32, 37, 39 })
    {
        s.slots[p].in_use = 1;
        s.slots[p].enabled = p != 39;   // in use but off
    }
    s.slots[35].enabled = 1;            // enabled but not in use
    s.groups.current_group = 2;
    s.view.setMode (1);
    EXPECT_EQ (currentSetMask (s), 0x000A0021);

    // Through the panel: a right click stores; a named set opens no dialog.
    auto& m = openSets (f);
    s.sets.names.set (6, "mix");
    click (m, 6, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (s.sets.masks[6], 0x000A0021);
    EXPECT_EQ (s.sets.current_set, 6);

    const auto press = pressSet (s, 6, true);
    EXPECT_TRUE (press.stored);
    EXPECT_FALSE (press.ask_name);
    EXPECT_TRUE (pressSet (s, 7, true).ask_name);   // " " counts as no name
}

TEST (SetsManager, RecallOfAnotherSetAndTheCurrentSetRecallsNothing)
{
    TINSTANCES_FIXTURE f (4);
    auto& s = f.store();
    auto& m = openSets (f);
    s.sets.current_set = 0;
    s.sets.names.set (5, "verse");
    s.sets.masks[5] = 0x0010000A;   // group "A", positions 1 and 3, mode 2 (stack)
    s.dur.sweep_samples = 100;
    s.traces[1][0][3] = 1.0f;

    click (m, 5);
    EXPECT_EQ (s.sets.current_set, 5);
    EXPECT_EQ (s.groups.current_group, 0);
    EXPECT_EQ (s.view.mode, 2);
    EXPECT_EQ (s.slots[0].enabled, 0);
    EXPECT_EQ (s.slots[1].enabled, 1);
    EXPECT_EQ (s.slots[2].enabled, 0);
    EXPECT_EQ (s.slots[3].enabled, 1);
    EXPECT_EQ (s.refresh_toolbar, 1);
    EXPECT_EQ (s.fft.redraw, 1);
    EXPECT_EQ (s.vu_redraw, 1);
    EXPECT_GE (f.repaints, 1);
    EXPECT_EQ (s.traces[1][0][3], 1.0f);   // the same group: nothing cleared

    // Clicking it again recalls nothing: a position switched meanwhile stays as it is.
    s.slots[0].enabled = 1;
    click (m, 5);
    EXPECT_EQ (s.slots[0].enabled, 1);

    // A set in another group: that group, with its traces cleared.
    s.sets.names.set (9, "chorus");
    s.sets.masks[9] = (1 << 16) | (1 << 19);
    const auto press = pressSet (s, 9, false);
    EXPECT_TRUE (press.recalled);
    EXPECT_TRUE (press.group_changed);
    EXPECT_EQ (s.groups.current_group, 1);
    EXPECT_EQ (s.traces[1][0][3], 0.0f);

    // A set without a name is only selected.
    const auto unnamed = pressSet (s, 12, false);
    EXPECT_FALSE (unnamed.recalled);
    EXPECT_EQ (s.sets.current_set, 12);
    EXPECT_EQ (s.groups.current_group, 1);
}

TEST (SetsManager, DragSwapsSetsThreeAndTen)
{
    TINSTANCES_FIXTURE f (1);
    auto& s = f.store();
    auto& m = openSets (f);
    s.sets.names.set (3, "three");
    s.sets.names.set (10, "ten");
    s.sets.masks[3] = 0x3;
    s.sets.masks[10] = 0xA;
    s.sets.colours[3] = (int32_t) 0xff112233;
    s.sets.colours[10] = (int32_t) 0xff445566;

    const auto a = m.cells[3].getCentre().roundToInt(), b = m.cells[10].getCentre().roundToInt();
    m.mouseDown (TINSTANCES_FIXTURE::event (m, a));
    m.mouseDrag (TINSTANCES_FIXTURE::event (m, b, juce::ModifierKeys::leftButtonModifier, a));
    EXPECT_EQ (m.dragging, 1);
    EXPECT_EQ (m.drag_target, 10);
    m.mouseUp (TINSTANCES_FIXTURE::event (m, b, {}, a));

    EXPECT_EQ (s.sets.names[10], "three");
    EXPECT_EQ (s.sets.names[3], "ten");
    EXPECT_EQ (s.sets.masks[10], 0x3);
    EXPECT_EQ (s.sets.masks[3], 0xA);
    EXPECT_EQ ((uint32_t) s.sets.colours[10], 0xff112233u);
    EXPECT_EQ (s.sets.current_set, 10);
    EXPECT_EQ (m.dragging, 0);

    // A drag of at most 5 pixels is a click; a release off the cells still ends the drag.
    m.mouseDown (TINSTANCES_FIXTURE::event (m, a));
    m.mouseDrag (TINSTANCES_FIXTURE::event (m, a + juce::Point<int> (3, 4), juce::ModifierKeys::leftButtonModifier, a));
    EXPECT_EQ (m.dragging, 0);
    m.mouseDrag (TINSTANCES_FIXTURE::event (m, { 2000, 2000 }, juce::ModifierKeys::leftButtonModifier, a));
    EXPECT_EQ (m.dragging, 1);
    m.mouseUp (TINSTANCES_FIXTURE::event (m, { 2000, 2000 }, {}, a));
    EXPECT_EQ (m.dragging, 0);
    EXPECT_EQ (m.drag_source, -1);
    EXPECT_EQ (s.sets.names[3], "ten");
}

TEST (SetsManager, PagesHitTestOnlyTheVisiblePage)
{
    TINSTANCES_FIXTURE f (1);
    auto& p = f.panel();
    auto& m = openSets (f);
    const auto at = m.cells[5].getCentre();
    EXPECT_EQ (m.cells[21], m.cells[5]);   // sets i and i + 16 share a place
    EXPECT_EQ (m.setAt (at), 5);

    f.press (p.page_button.getCentre());
    EXPECT_EQ (m.page, 1);
    EXPECT_EQ (m.setAt (at), 21);
    f.press (p.page_button.getCentre());
    EXPECT_EQ (m.page, 0);
    EXPECT_EQ (m.setAt ({ -5.0f, -5.0f }), -1);

    // Layout: 8 columns of 2 rows inside the area inset by one pixel.
    EXPECT_EQ (m.cells[0], juce::Rectangle<float> (2.0f, 2.0f, 117.75f, 77.0f));
    EXPECT_EQ (m.cells[9].getY(), 1.0f + 79.0f + 1.0f);
}

TEST (SetsManager, EditsKeepTheNameRulesAndOpaqueColours)
{
    TINSTANCES_FIXTURE f (1);
    auto& s = f.store();
    struct Case { const char* typed; const char* kept; };
    const Case cases[] = {
        { "Verse 2", "Verse 2" },
        { "a/b*c", "abc" },
        { "abcdefghijklmnopqrst", "abcdefghijklmnop" },
        { "  ", "  " },                                   // as typed, not trimmed
    };
    for (const auto& c : cases)
    {
        applySetEdit (s, 8, c.typed, juce::Colour (0x40123456));
        EXPECT_EQ (s.sets.names[8], c.kept) << c.typed;
        EXPECT_EQ ((uint32_t) s.sets.colours[8], 0xff123456u);
    }
    applyGroupEdit (s, 2, "Drums!", juce::Colour (0x00abcdef));
    EXPECT_EQ (s.groups.group_names[2], "Drums");
    EXPECT_EQ ((uint32_t) s.groups.group_colours[2], 0xffabcdefu);
    EXPECT_EQ (s.refresh_toolbar, 1);
    applyGroupEdit (s, 8, "x", juce::Colours::red);   // no such group: nothing
    applySetEdit (s, 32, "x", juce::Colours::red);
    EXPECT_EQ (s.groups.group_names.size(), 8);
}

TEST (ModalOwnerGone, TheSetDialogAppliesOnCloseAndNothingAfterItsManagerWentAway)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    struct Case { bool ownerGone; const char* name; uint32_t colour; };
    for (const auto& c : { Case { false, "Chorus", 0xff123456u }, Case { true, " ", 0xff000000u } })
    {
        SCOPED_TRACE (c.ownerGone);
        TINSTANCES_FIXTURE f (1);
        auto& s = f.store();
        s.sets.names.set (5, " ");
        s.sets.colours[5] = (int32_t) 0xff000000u;
        auto& m = openSets (f);

        answerModalLater (1, [&f, &c] (juce::Component& dialog)
        {
            typeInto (dialog, "Chorus");
            for (auto* child : dialog.getChildren())
                if (auto* selector = dynamic_cast<juce::ColourSelector*> (child))
                    selector->setCurrentColour (juce::Colour (0x80123456u));
            if (c.ownerGone)
                f.setup.reset();   // the host closed the editor, the panel with it
        });
        const auto p = m.cells[5].getCentre().roundToInt();
        m.mouseDoubleClick (TINSTANCES_FIXTURE::event (m, p));
        EXPECT_EQ (s.sets.names[5], " ");   // open: nothing applied yet
        EXPECT_TRUE (runUntilNoModal());
        EXPECT_EQ (s.sets.names[5], c.name);
        EXPECT_EQ ((uint32_t) s.sets.colours[5], c.colour);
    }
}
