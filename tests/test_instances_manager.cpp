// The instances manager (editor/panels/instances_setup.h) over live processors that share
// the store: cell texts, status lines, the drag that swaps or copies with the refusals, the
// right click on a copy, "clear copies", pack and undo through the buttons, and painting.
#include "editor/panels/instances_setup.h"
#include "engine/slot_operations.h"
#include "tests/editor_fixture.h"
#include "tests/instances_fixture.h"

#include <gtest/gtest.h>

TEST (InstancesManager, CellTextsAndColours)
{
    // copyPosition writes to the store directly, so refreshCells must run before the cells are
    // read; otherwise labels and colours would be stale.
    TINSTANCES_FIXTURE f (3);
    auto& s = f.store();
    auto& p = f.panel();
    ASSERT_TRUE (copyPosition (s, 1, 17).done);
    p.refreshCells();

    EXPECT_EQ (p.cells[0].label, "0");
    // A copy is labelled with a star and its original's position, and it takes the original's
    // stroke colour from the main skin.
    EXPECT_EQ (p.cells[17].label, "*1");
    EXPECT_EQ ((uint32_t) p.cells[17].colour, s.skin_main.stroke[1]);
    EXPECT_EQ (p.cells[40].label, "");
    EXPECT_EQ ((uint32_t) p.cells[40].colour, 0xff606060u);

    // The free position draws its id in grey.
    const auto image = renderComponent (p);
    // countPixels counts pixels within a tolerance of 10 of the grey. The copy's cell has none, so
    // the grey id text belongs only to free positions.
    EXPECT_GT (countPixels (image, p.cells[40].bounds.toNearestInt(), juce::Colour (0xff606060), 10), 0);
    EXPECT_EQ (countPixels (image, p.cells[17].bounds.toNearestInt(), juce::Colour (0xff606060), 10), 0);
    // findCell includes a cell's top-left corner, but a point half a pixel below its bottom edge
    // matches nothing. The point (2, 2) lies outside every cell.
    EXPECT_EQ (p.findCell (p.cells[40].bounds.getTopLeft())->id, 40);
    EXPECT_EQ (p.findCell (p.cells[40].bounds.getBottomRight() + juce::Point<float> (0.0f, 0.5f)), nullptr);
    EXPECT_EQ (p.findCell ({ 2.0f, 2.0f }), nullptr);
}

TEST (InstancesManager, StatusLines)
{
    TINSTANCES_FIXTURE f (6, 5);
    auto& s = f.store();
    s.groups.select (0, false);
    s.view.setMode (3 + 2);
    // The status texts are read after refreshCells, so they reflect the group selection and view
    // mode just set.
    f.panel().refreshCells();
    EXPECT_EQ (f.panel().thisInstanceText(), "This instance: 5 [A-5] | 5");
    EXPECT_EQ (f.panel().selectedText(), "Selected: 2 [A-2] | 2");
}

TEST (InstancesManager, CtrlDragCopiesAndItsFourRefusalsInOrder)
{
    TINSTANCES_FIXTURE f (3);
    auto& s = f.store();
    // The left button flag is needed alongside Ctrl because dragCells drives a left-button drag.
    // Ctrl turns the swap into a copy.
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);

    f.dragCells (0, 16, ctrl);
    EXPECT_EQ (f.lastLine(), " Ok copied..");
    EXPECT_EQ (f.lastLevel(), 1);
    // findOriginalPosition maps the copy at 16 back to its original at 0.
    EXPECT_EQ (findOriginalPosition (s, 16), 0);
    EXPECT_EQ (f.panel().cells[16].label, "*0");

    struct Case { int from, to; const char* text; };
    // The cases run in order against one store, so each depends on the copies made before it. The
    // copy at 16, made above, causes the refusal at 18. A Ctrl click is a drag onto the same cell
    // and is refused like a drag.
    const Case cases[] = {
        { 5, 20, COPY_REFUSAL_EMPTY_SOURCE },         // nothing at 5
        { 0, 1, COPY_REFUSAL_TARGET_IN_USE },         // 1 holds instance 1
        { 0, 5, COPY_REFUSAL_SAME_GROUP },
        { 0, 18, COPY_REFUSAL_ALREADY_IN_GROUP },     // group B holds a copy of 0 already
        { 16, 19, COPY_REFUSAL_SAME_GROUP },
        { 16, 33, nullptr },                          // a copy of the copy copies 0
        { 2, 2, COPY_REFUSAL_TARGET_IN_USE },         // a Ctrl click on a position in use
        { 7, 7, COPY_REFUSAL_EMPTY_SOURCE },          // ... and on a free one
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.from) + " -> " + std::to_string (c.to));
        f.dragCells (c.from, c.to, ctrl);
        EXPECT_EQ (f.lastLine(), c.text != nullptr ? juce::String (c.text) : juce::String (" Ok copied.."));
        // Both refusals and successes report at level 1 here, unlike the swap refusal below, which
        // reports level 0.
        EXPECT_EQ (f.lastLevel(), 1);
    }
    // Copying from the copy at 16 resolved to the original, so 33 is another copy of 0.
    EXPECT_EQ (findOriginalPosition (s, 33), 0);
    // After every drag, the drag flag and pressed cell must be reset so that no stale cell pointer
    // survives into the next press.
    EXPECT_EQ (f.panel().drag_active, 0);
    EXPECT_EQ (f.panel().pressed_cell, nullptr);
}

TEST (InstancesManager, DragSwapsAndRefusesACopyBesideItsOriginal)
{
    TINSTANCES_FIXTURE f (3);
    auto& s = f.store();
    // A drag without Ctrl swaps. The record moves to 7 and position 1 becomes free. The selection
    // follows the moved instance, and the main instance stays 0.
    f.dragCells (1, 7);
    EXPECT_EQ (f.lastLine(), " Swap done ok.");
    EXPECT_EQ (f.record (1).instance_index, 7);
    EXPECT_EQ (s.slots[1].in_use, 0);
    EXPECT_EQ (s.view.selected_position, 7);
    EXPECT_EQ (s.main_instance, 0);

    ASSERT_TRUE (copyPosition (s, 0, 20).done);
    // Dragging the copy at 20 onto 3 is refused with level 0, and the copy stays a copy of 0.
    f.dragCells (20, 3);
    EXPECT_EQ (f.lastLine(), SWAP_REFUSAL_TEXT);
    EXPECT_EQ (f.lastLevel(), 0);
    EXPECT_EQ (findOriginalPosition (s, 20), 0);

    // A release off the cells ends the drag with nothing moved.
    auto& p = f.panel();
    // The events are sent by hand so the release can land at (5, 5), off every cell. drag_active
    // is 1 during the drag and 0 after the release, and instance 2 stays where it was.
    p.mouseDown (f.event (p, f.centreOf (2)));
    p.mouseDrag (f.event (p, { 5, 5 }, juce::ModifierKeys::leftButtonModifier, f.centreOf (2)));
    EXPECT_EQ (p.drag_active, 1);
    p.mouseUp (f.event (p, { 5, 5 }, {}, f.centreOf (2)));
    EXPECT_EQ (p.drag_active, 0);
    EXPECT_EQ (f.record (2).instance_index, 2);
}

TEST (InstancesManager, RightClickDeletesACopyNotAnOriginalAndClearCopies)
{
    TINSTANCES_FIXTURE f (3);
    auto& s = f.store();
    ASSERT_TRUE (copyPosition (s, 0, 16).done);
    ASSERT_TRUE (copyPosition (s, 1, 17).done);
    ASSERT_TRUE (copyPosition (s, 2, 34).done);

    // A right click on the original at 0 keeps it in use and reports no deletion; only copies can
    // be removed this way.
    f.press (f.panel().cells[0].bounds.getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (s.slots[0].in_use, 1);
    EXPECT_NE (f.lastLine(), " Copy deleted ok..");

    f.press (f.panel().cells[16].bounds.getCentre(), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (s.slots[16].in_use, 0);
    EXPECT_EQ (f.lastLine(), " Copy deleted ok..");
    EXPECT_EQ (f.lastLevel(), 1);

    // Clear copies frees every copy, here 17 and 34, and leaves the originals at 0, 1 and 2 in
    // use.
    f.press (f.panel().clear_copies_button.getCentre());
    EXPECT_EQ (s.slots[17].in_use, 0);
    EXPECT_EQ (s.slots[34].in_use, 0);
    for (int id : { 0, 1, 2 })
        EXPECT_EQ (s.slots[id].in_use, 1) << id;
}

TEST (InstancesManager, PackButtonThenUndoRestoresSlotsSkinAndIndices)
{
    TINSTANCES_FIXTURE f (6);
    auto& s = f.store();
    auto& p = f.panel();
    // Positions 0, 3 and 5 of group "A" in use: instances 1, 2 and 4 go.
    for (int i : { 4, 2, 1 })
        f.instances.erase (f.instances.begin() + i);
    // This takes the change notice pending from the erasures before the pack runs.
    s.instances_changed.take();
    s.skin_main.stroke[3] = 0xff00aa00;
    s.skin_main.stroke[5] = 0xff0000aa;
    // Raw record pointers are kept to prove that pack moves the same records rather than new ones.
    auto* recordAt3 = s.slots[3].data.load();
    auto* recordAt5 = s.slots[5].data.load();
    // checkGaps sets has_gaps from the free positions at 1, 2 and 4.
    p.checkGaps();
    EXPECT_EQ (p.has_gaps, 1);

    f.press (p.pack_button.getCentre());
    // Pack moves the record at 3 to 1 and the one at 5 to 2. It rewrites instance_index, carries
    // the stroke colours along and records two moved rectangles.
    EXPECT_EQ (s.slots[1].data.load(), recordAt3);
    EXPECT_EQ (s.slots[2].data.load(), recordAt5);
    EXPECT_EQ (recordAt3->instance_index, 1);
    EXPECT_EQ (s.skin_main.stroke[1], 0xff00aa00u);
    EXPECT_EQ (p.has_gaps, 0);
    EXPECT_EQ (s.groups.pack_undo_available, 1);
    EXPECT_EQ (p.moved_rects.size(), 2);

    // One undo restores the slots, indices and stroke colours, and leaves no further undo
    // available.
    f.press (p.undo_button.getCentre());
    EXPECT_EQ (s.slots[3].data.load(), recordAt3);
    EXPECT_EQ (s.slots[5].data.load(), recordAt5);
    EXPECT_EQ (recordAt3->instance_index, 3);
    EXPECT_EQ (recordAt5->instance_index, 5);
    EXPECT_EQ (s.skin_main.stroke[3], 0xff00aa00u);
    EXPECT_EQ (s.skin_main.stroke[5], 0xff0000aau);
    EXPECT_EQ (s.groups.pack_undo_available, 0);
}

TEST (InstancesManager, ProcessorsComingOrGoingDropTheUndo)
{
    TINSTANCES_FIXTURE f (4);
    auto& s = f.store();
    auto& p = f.panel();
    f.instances.erase (f.instances.begin() + 1);
    f.press (p.pack_button.getCentre());
    ASSERT_EQ (s.groups.pack_undo_available, 1);

    // An instance goes: its record must never come back through the undo.
    auto* gone = s.slots[2].data.load();
    // Removing a processor after a pack clears the undo flag. The undo press then must not put the
    // removed record back in any slot.
    f.instances.erase (f.instances.begin() + 2);
    EXPECT_EQ (s.groups.pack_undo_available, 0);
    f.press (p.undo_button.getCentre());
    for (const auto& slot : s.slots)
        EXPECT_NE (slot.data.load(), gone);

    // An instance comes: the undo would take its position.
    f.press (p.pack_button.getCentre());
    ASSERT_EQ (s.groups.pack_undo_available, 1);
    // A new processor claims a free position and clears the undo. A later undo press must leave
    // the new record at the position it claimed.
    f.instances.push_back (std::make_unique<TrelvikAudioProcessor>());
    EXPECT_EQ (s.groups.pack_undo_available, 0);
    const int claimed = f.instances.back()->record.instance_index;
    f.press (p.undo_button.getCentre());
    EXPECT_EQ (s.slots[claimed].data.load(), &f.instances.back()->record);
}

TEST (InstancesManager, OpaqueMapPaintsItsWholeAreaEveryTime)
{
    TINSTANCES_FIXTURE f (2);
    auto& s = f.store();
    auto& p = f.panel();
    EXPECT_TRUE (p.isOpaque());
    // Painting consumes groups.changed. The image is sampled every 7 pixels, and not one sample
    // may have an alpha below 255, since the component claims to be opaque.
    s.groups.changed = 1;
    juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
    {
        juce::Graphics g (image);
        p.paintEntireComponent (g, true);
    }
    EXPECT_EQ (s.groups.changed, 0);
    int transparent = 0;
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            transparent += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
    EXPECT_EQ (transparent, 0);

    // The sets view is a strip, not opaque; the view button switches.
    f.press (p.view_button.getCentre());
    EXPECT_EQ (s.sets.sets_view, 1);
    EXPECT_FALSE (p.isOpaque());
    EXPECT_TRUE (p.set_manager.isVisible());
    EXPECT_EQ (p.getBounds(), p.sets_view_bounds);
    f.press (p.view_button.getCentre());
    EXPECT_EQ (s.sets.sets_view, 0);
    EXPECT_EQ (p.getBounds(), p.map_view_bounds);
}

TEST (InstancesManager, DoubleClickSelectsAnInstanceAndCloses)
{
    TINSTANCES_FIXTURE f (3);
    auto& s = f.store();
    auto& p = f.panel();
    // A double click on free position 9 leaves the panel open. On position 2 it selects, hides the
    // panel and repaints exactly once.
    p.mouseDoubleClick (f.event (p, f.centreOf (9)));
    EXPECT_TRUE (p.isVisible());
    p.mouseDoubleClick (f.event (p, f.centreOf (2)));
    EXPECT_FALSE (p.isVisible());
    EXPECT_EQ (s.view.selected_position, 2);
    EXPECT_EQ (f.repaints, 1);
}

TEST (InstancesManager, GeneralPackRemovesTheCopyBesideItsOriginalWithoutASwap)
{
    TINSTANCES_FIXTURE f (2);
    auto& s = f.store();
    auto& p = f.panel();
    ASSERT_TRUE (copyPosition (s, 0, 16).done);
    f.instances.erase (f.instances.begin() + 1);
    f.lines.clear();

    // A right-button pack runs the general pack. After instance 1 is removed, it deletes the copy
    // at 16 beside its original, with no swap line, and leaves one slot in use and one moved
    // rectangle.
    f.press (p.pack_button.getCentre(), juce::ModifierKeys::rightButtonModifier);
    int inUse = 0;
    for (const auto& slot : s.slots)
        inUse += slot.in_use;
    EXPECT_EQ (inUse, 1);
    EXPECT_EQ (s.slots[0].data.load(), &f.record (0));
    for (const auto& line : f.lines)
        EXPECT_NE (line.text, " Swap done ok.");
    EXPECT_EQ (p.moved_rects.size(), 1);

    // Undo brings the copy back.
    f.press (p.undo_button.getCentre());
    EXPECT_EQ (findOriginalPosition (s, 16), 0);
}

TEST (InstancesManager, OpensFromTheToolbarInEitherView)
{
    redirectHome (true, false);
    TrelvikAudioProcessor first, second;
    // The editor is built on the second processor, so the panel and its set manager both point at
    // the second record.
    TrelvikAudioProcessorEditor editor (second);
    auto& s = *getSoundStore();
    auto& setup = editor.instances_setup;
    ASSERT_FALSE (setup.isVisible());
    EXPECT_EQ (setup.record, &second.record);
    EXPECT_EQ (setup.set_manager.record, &second.record);

    // Any button on "sets": the map view over everything but the console.
    const auto sets = editor.toolbar.cells[CELL_SETS].bounds.getCentre();
    // Move, press and release on the toolbar's sets cell open the map view at (0, 0, 960, 224).
    // The panel there is opaque and shows instance 1 as this instance.
    editor.toolbar.mouseMove (pointerEvent (editor.toolbar, sets, {}));
    editor.toolbar.mouseDown (pointerEvent (editor.toolbar, sets));
    editor.toolbar.mouseUp (pointerEvent (editor.toolbar, sets, {}));
    ASSERT_TRUE (setup.isVisible());
    EXPECT_EQ (setup.getBounds(), juce::Rectangle<int> (0, 0, 960, 224));
    EXPECT_TRUE (setup.isOpaque());
    EXPECT_EQ (setup.cells[1].label, "1");
    EXPECT_EQ (setup.thisInstanceText(), "This instance: 1 [A-1] | 1");

    // The close button hides it; the right button opens the sets view above the toolbar.
    const auto close = setup.close_button.getCentre().roundToInt();
    setup.mouseDown (pointerEvent (setup, close));
    EXPECT_FALSE (setup.isVisible());
    // The right button opens the sets view with its bottom on the toolbar's top edge, and the view
    // is not opaque.
    editor.toolbar.mouseDown (pointerEvent (editor.toolbar, sets, juce::ModifierKeys::rightButtonModifier));
    editor.toolbar.mouseUp (pointerEvent (editor.toolbar, sets, {}));
    EXPECT_EQ (s.sets.sets_view, 1);
    ASSERT_TRUE (setup.isVisible());
    EXPECT_EQ (setup.getBounds(), setup.sets_view_bounds);
    EXPECT_EQ (setup.getBottom(), editor.toolbar.getY());
    EXPECT_TRUE (setup.set_manager.isVisible());
    EXPECT_FALSE (setup.isOpaque());
}

TEST (ModalOwnerGone, TheGroupDialogAppliesAndFlashesOnCloseAndNothingAfterThePanelWentAway)
{
    // The modal dialog needs a display; without one, the test is skipped rather than failed.
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    struct Case { bool ownerGone; const char* name; };
    for (const auto& c : { Case { false, "Drums" }, Case { true, "C" } })
    {
        SCOPED_TRACE (c.ownerGone);
        TINSTANCES_FIXTURE f (1);
        auto& s = f.store();
        auto& p = f.panel();
        const auto flashes = s.flash.rects.size();

        // The callback types a name into the dialog. In the owner-gone case it also destroys the
        // panel before the dialog closes, so the name stays "C" and no flash is added.
        answerModalLater (1, [&f, &c] (juce::Component& dialog)
        {
            typeInto (dialog, "Drums");
            if (c.ownerGone)
                f.setup.reset();   // the host closed the editor, the panel with it
        });
        p.mouseDoubleClick (f.event (p, p.group_label_rects[2].getCentre().roundToInt()));
        // While the dialog is open the group name is unchanged; the name is applied only when the
        // dialog closes.
        EXPECT_EQ (s.groups.group_names[2], "C");   // open: nothing applied yet
        EXPECT_TRUE (runUntilNoModal());
        EXPECT_EQ (s.groups.group_names[2], c.name);
        EXPECT_EQ (s.flash.rects.size(), flashes + (c.ownerGone ? 0 : 1));
    }
}
