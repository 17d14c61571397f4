// The skin editor panel: skin files saved and loaded through it, the preselection by view,
// copy / paste and the bulk operations, colour edits reaching copies, templates and
// "cancel", the rows, the warning bar, the layout, child events and the scope's opener.
#include "views/color_selector.h"
#include "views/scope.h"
#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "tests/editor_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // Compares raw bytes, so two skins are equal only when every byte matches, padding included;
    // it serves both for whole TSKIN3 copies and for slices of the stroke and fill arrays.
    bool sameBytes (const void* a, const void* b, size_t size) { return std::memcmp (a, b, size) == 0; }

    // Reads a T from any byte offset of the saved image, with no bounds check: callers keep offset
    // plus sizeof (T) inside the block, e.g. the last fill read at 924 + 4 × 127 = 1432 ends at
    // 1436 of 2460 bytes.
    template <typename T>
    T readAt (const juce::MemoryBlock& image, size_t offset)
    {
        T value;
        // memcpy instead of a pointer cast avoids reading a T through a uint8_t buffer, which
        // would break aliasing rules and could be misaligned.
        std::memcpy (&value, static_cast<const uint8_t*> (image.getData()) + offset, sizeof (T));
        return value;
    }

    // A panel with a record whose console lines are kept, as the editor wires them.
    struct TPANEL
    {
        // Members are built in declaration order, so the home redirect is in effect before the
        // record and the panel are constructed; write() and the tests put their files under its
        // documents folder.
        TTEST_HOME home = redirectHome();
        DATA_MANAGER record;
        COLOR_SELECTOR panel;
        juce::StringArray console;
        // Counts calls of on_skin_changed, so a test can tell an edit (one call) from an action
        // that must change nothing.
        int skin_changes = 0;

        TPANEL()
        {
            // The record takes slot 0 to match instance_index 0; the apply-colour test moves it to
            // slot 1 and also enters it in slot 17 as a copy.
            record.instance_index = 0;
            record.store->slots[0].data = &record;
            record.store->slots[0].in_use = 1;
            // Only the text is kept; the int passed with each message is dropped.
            record.on_message = [this] (const juce::String& text, int) { console.add (text); };
            // The panel reaches the store and its live skin through this record, so it is set
            // before any load, save or edit.
            panel.record = &record;
            panel.on_skin_changed = [this] { ++skin_changes; };
        }

        TSOUND_STORE& store() { return *record.store; }
        // The live skin that every panel action reads and writes.
        TSKIN3& skin() { return record.store->skin_main; }

        // Writes the bytes to a fresh file in documents and returns it; a size of 0 makes an empty
        // file.
        juce::File write (const juce::String& name, const void* data, size_t size)
        {
            const auto file = home.documents.getChildFile (name);
            // Deleting first matters for the zero-size path: create() leaves an existing file's
            // contents in place, so an older file of the same name would survive.
            file.deleteFile();
            EXPECT_TRUE (size == 0 ? file.create().wasOk() : file.replaceWithData (data, size));
            return file;
        }
    };

    // Rows below 22 hold named colours; position p has its stroke at row 22 + 2p and its fill just
    // after, so position 15's fill is row 53, the last of 54 rows.
    constexpr int strokeSwatch (int position) { return 22 + 2 * position; }
    constexpr int fillSwatch (int position) { return 23 + 2 * position; }
}

TEST (SkinEditor, SavedFileHoldsTheImageAtItsFixedOffsets)
{
    TPANEL t;
    auto& skin = t.skin();
    // Set to an old number so the save can be seen to stamp the current version 1310, both into
    // the file and back into the live skin.
    skin.version = 1000;
    skin.text_scale = 1.7f;
    skin.stroke_width = 2.5f;
    skin.second_colour_offset = 0x11223344u;
    for (int c : { 0, 7, 19, 48, 49 })
        skin.setColor (c, 0xA0000000u + (uint32_t) c);
    for (int p : { 0, 9, 127 })
    {
        skin.stroke[p] = 0xB0000000u + (uint32_t) p;
        skin.fill[p] = 0xC0000000u + (uint32_t) p;
    }

    const auto file = t.home.documents.getChildFile ("mine.skin");
    t.panel.saveSkinTo (file);
    EXPECT_TRUE (t.console.isEmpty());

    juce::MemoryBlock image;
    ASSERT_TRUE (file.loadFileAsData (image));
    // 2460 bytes: the colour table starts at 148 with 66 entries of 4 bytes and ends at 412, where
    // the 128 strokes begin; the 128 fills follow at 924 and end at 1436.
    ASSERT_EQ (image.getSize(), 2460u);
    // The first four bytes are the version as a little-endian 32-bit value: 1310 is 0x051E.
    const auto* bytes = static_cast<const uint8_t*> (image.getData());
    EXPECT_EQ (bytes[0], 0x1E);   // 1310
    EXPECT_EQ (bytes[1], 0x05);
    EXPECT_EQ (bytes[2], 0x00);
    EXPECT_EQ (bytes[3], 0x00);
    // Bytes 132 and 133 hold the id bases 66 and 48 although the test never set them, the same
    // values a load forces on a file that carries others.
    EXPECT_EQ (bytes[132], 66);
    EXPECT_EQ (bytes[133], 48);
    EXPECT_FLOAT_EQ (readAt<float> (image, 136), 1.7f);
    EXPECT_FLOAT_EQ (readAt<float> (image, 140), 2.5f);
    EXPECT_EQ (readAt<uint32_t> (image, 144), 0x11223344u);
    // Colour c sits at 148 + 4c, so colour 49 is read at 344.
    for (int c : { 0, 7, 19, 48, 49 })
        EXPECT_EQ (readAt<uint32_t> (image, 148 + 4 * (size_t) c), 0xA0000000u + (uint32_t) c) << c;
    for (int p : { 0, 9, 127 })
    {
        EXPECT_EQ (readAt<uint32_t> (image, 412 + 4 * (size_t) p), 0xB0000000u + (uint32_t) p) << p;
        EXPECT_EQ (readAt<uint32_t> (image, 924 + 4 * (size_t) p), 0xC0000000u + (uint32_t) p) << p;
    }
    EXPECT_EQ (skin.version, 1310);
}

TEST (SkinEditor, LegacyFileOfVersion1090TakesIds16To19FromEntries8And9)
{
    TPANEL t;
    // The older layout, written raw; the size check below pins it at 268 bytes, one of the sizes
    // the load accepts.
    TSKIN legacy;
    legacy.version = 1090;
    for (int k = 0; k < 16; ++k)
        legacy.pairs[k] = { 0x70000000u + (uint32_t) k, 0x80000000u + (uint32_t) k };
    // colours_16_19 and second_colour_offset get marker values to show that the load takes neither
    // of them.
    legacy.colours_16_19[0] = 0xDEADBEEFu;
    legacy.second_colour_offset = 0x12345678u;
    legacy.text_scale = 1.5f;
    const auto file = t.write ("old.skin", &legacy, sizeof (legacy));
    ASSERT_EQ (file.getSize(), 268);

    t.panel.loadSkinFrom (file);

    const auto& skin = t.skin();
    // Ids 16 to 19 come from pair 8 (first, then second) and then pair 9, not from colours_16_19
    // set above.
    EXPECT_EQ (skin.colours[16], 0x70000008u);
    EXPECT_EQ (skin.colours[17], 0x80000008u);
    EXPECT_EQ (skin.colours[18], 0x70000009u);
    EXPECT_EQ (skin.colours[19], 0x80000009u);
    EXPECT_EQ (skin.stroke[8], skin.stroke[0]);           // entries 8.. repeat 0..7
    EXPECT_EQ (skin.fill[127], skin.fill[7]);
    // The offset carried by the file is replaced by the default constant.
    EXPECT_EQ (skin.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
    EXPECT_FLOAT_EQ (skin.text_scale, 1.5f);
    EXPECT_EQ (skin.version, 1310);
    EXPECT_EQ (t.skin_changes, 1);
    // A successful load reports one skin change and leaves skin_loaded pending, writing nothing to
    // the console.
    EXPECT_TRUE (t.record.skin_loaded.pending());
    EXPECT_TRUE (t.console.isEmpty());
}

TEST (SkinEditor, FilesOfOtherSizesChangeNoColourAndAreNotTaken)
{
    // Sizes 1000, 0 and 2461 are refused, the last one byte past the 2460 of a current file; a
    // missing file is refused with another message.
    struct Case { const char* name; size_t size; bool exists; };
    const Case cases[] = { { "1000 bytes", 1000, true }, { "empty", 0, true }, { "2461 bytes", 2461, true },
                           { "missing", 0, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TPANEL t;
        t.skin().text_scale = 3.5f;   // a raw value the load's migration clamps
        const TSKIN3 before = t.skin();
        // The bytes are all zero, so only the size decides the refusal here.
        const juce::MemoryBlock garbage (c.size, true);
        const auto file = c.exists ? t.write ("odd.skin", garbage.getData(), garbage.getSize())
                                   : t.home.documents.getChildFile ("none.skin");

        t.panel.loadSkinFrom (file);

        const auto& skin = t.skin();
        EXPECT_TRUE (sameBytes (skin.colours, before.colours, sizeof (skin.colours)));
        EXPECT_TRUE (sameBytes (skin.stroke, before.stroke, sizeof (skin.stroke)));
        EXPECT_TRUE (sameBytes (skin.fill, before.fill, sizeof (skin.fill)));
        // A file that exists but is refused still runs the migration, which brings text_scale 3.5
        // down to 2.0; a missing file leaves 3.5 untouched.
        EXPECT_FLOAT_EQ (skin.text_scale, c.exists ? 2.0f : 3.5f);
        ASSERT_EQ (t.console.size(), 1);
        EXPECT_TRUE (t.console[0].endsWith (file.getFullPathName()));
        // The message ends with the path in every case but starts with "not a skin file" only when
        // the file exists.
        EXPECT_EQ (t.console[0].startsWith ("not a skin file"), c.exists);
    }
}

TEST (SkinEditor, RawFileGetsFixedIdBasesDefaultsForNonFiniteValuesAndItsRanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { float text_scale, stroke_width, want_text, want_stroke; };
    // Non-finite values give the defaults 1.2 and 1.5; otherwise text scale is raised to at least
    // 1.0 and stroke width held between 0.5 and 4.0, so 0.1 becomes 1.0, 9.0 becomes 4.0, 0.2
    // becomes 0.5 and 1.6 stays.
    const Case cases[] = { { nan, inf, 1.2f, 1.5f }, { 0.1f, 9.0f, 1.0f, 4.0f }, { 1.6f, 0.2f, 1.6f, 0.5f } };

    for (const auto& c : cases)
    {
        TPANEL t;
        TSKIN3 raw ("file");
        // Id bases 250 and 7 in the file are replaced by the fixed 66 and 48, while the colour and
        // stroke entries are kept as written.
        raw.first_sound_colour_id = 250;
        raw.sum_colour_id = 7;
        raw.text_scale = c.text_scale;
        raw.stroke_width = c.stroke_width;
        raw.stroke[3] = 0x12345678u;
        raw.colours[5] = 0x87654321u;

        t.panel.loadSkinFrom (t.write ("raw.skin", &raw, sizeof (raw)));

        const auto& skin = t.skin();
        EXPECT_EQ (skin.first_sound_colour_id, 66);
        EXPECT_EQ (skin.sum_colour_id, 48);
        EXPECT_FLOAT_EQ (skin.text_scale, c.want_text);
        EXPECT_FLOAT_EQ (skin.stroke_width, c.want_stroke);
        EXPECT_EQ (skin.stroke[3], 0x12345678u);
        EXPECT_EQ (skin.colours[5], 0x87654321u);
        // The stroke slider shows the width after clamping, not the raw value in the file.
        EXPECT_DOUBLE_EQ (t.panel.stroke_slider.getValue(), c.want_stroke);
    }
}

TEST (SkinEditor, CurrentLayoutFileOfAnOldVersionIsMigrated)
{
    TPANEL t;
    TSKIN3 raw ("file");
    // A file of the current size but version 1000 gets the same migration of ids 16 to 19, here
    // stroke entry 8 into id 16 and fill entry 9 into id 19, and is then stamped 1310.
    raw.version = 1000;
    raw.stroke[8] = 0x01010101u;
    raw.fill[9] = 0x02020202u;
    t.panel.loadSkinFrom (t.write ("old_layout.skin", &raw, sizeof (raw)));
    EXPECT_EQ (t.skin().colours[16], 0x01010101u);
    EXPECT_EQ (t.skin().colours[19], 0x02020202u);
    EXPECT_EQ (t.skin().version, 1310);
}

TEST (SkinEditor, OpeningPreselectsTheColourOfTheView)
{
    struct Case { const char* name; int mode; int group; int want_selected; int read_id; };
    // View mode 0 selects row 20, the sum stroke; mode 3 + p selects the stroke row of position p,
    // whose id in group g is 66 + 32g + 2p, here 66 + 64 + 10 = 140; modes 1 and 2 select nothing.
    const Case cases[] = {
        { "sum", 0, 0, 20, COLOUR_SUM_STROKE },
        { "position 5 of group 2", 3 + 5, 2, strokeSwatch (5), 66 + 10 + 64 },
        { "layers", 1, 0, -1, -1 },
        { "stack", 2, 0, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TPANEL t;
        t.store().view.setMode (c.mode);
        t.store().groups.current_group = c.group;
        const uint32_t colour = 0x40A0B0C0u;
        // The colour is written only where a row is expected, so the picker and the alpha slider
        // have a known value to show.
        if (c.read_id >= 0)
            t.skin().setColor (c.read_id, colour);

        // Making the panel visible is what runs the preselection and takes the undo copy.
        t.panel.setVisible (true);

        EXPECT_EQ (t.panel.selected, c.want_selected);
        if (c.read_id >= 0)
        {
            EXPECT_EQ (t.panel.rowText (t.panel.selected).endsWith (c.mode == 0 ? " Sum stroke" : " 5 | stroke"), true);
            // Alpha 0x40 reaches the slider as 64 / 255 ≈ 0.251; the picker shows the colour
            // opaque, so alpha is edited on the slider alone.
            EXPECT_NEAR (t.panel.alpha_slider.getValue(), 0x40 / 255.0, 0.005);
            EXPECT_EQ (t.panel.colour_picker.getCurrentColour().getARGB(), colour | 0xFF000000u);
        }
        // Opening copies the live skin into skin_undo, the copy that cancelEdit restores, and
        // reports no skin change.
        EXPECT_TRUE (sameBytes (&t.store().skin_undo, &t.skin(), sizeof (TSKIN3)));
        EXPECT_EQ (t.skin_changes, 0);
    }
}

TEST (SkinEditor, PasteBeforeCopyGivesMidGreyThenCopyAndPasteMoveOneColour)
{
    TPANEL t;
    auto& skin = t.skin();
    // Pasting before any copy writes mid grey 0xFF808080 into row 0, the background, and counts as
    // one change.
    t.panel.applyMenuItem (COLOR_SELECTOR::MENU_PASTE, 0);
    EXPECT_EQ (skin.getColor (COLOUR_BACKGROUND), 0xFF808080u);
    EXPECT_EQ (t.skin_changes, 1);

    skin.setColor (COLOUR_GRID, 0x12345678u);
    // Row 1 is the grid colour; copying it puts 0x12345678 into the panel's clipboard.
    t.panel.applyMenuItem (COLOR_SELECTOR::MENU_COPY, 1);
    EXPECT_EQ (t.panel.clipboardColour(), 0x12345678u);
    EXPECT_EQ (t.skin_changes, 1);   // a copy changes nothing

    t.store().groups.current_group = 3;
    // Group 3 of the fills starts at index 48, so fill position 4 lands at fill[52]; the picker
    // again shows the pasted colour opaque and the template box goes back to id 1.
    t.panel.applyMenuItem (COLOR_SELECTOR::MENU_PASTE, fillSwatch (4));
    EXPECT_EQ (skin.fill[3 * 16 + 4], 0x12345678u);
    EXPECT_EQ (t.panel.colour_picker.getCurrentColour().getARGB(), 0xFF345678u);
    EXPECT_EQ (t.panel.template_combo.getSelectedId(), 1);

    const TSKIN3 before = skin;
    t.panel.applyMenuItem (0, 1);                 // dismissed
    t.panel.applyMenuItem (8, 1);                 // no such item
    // Row 54 is one past the last row and -1 is no row; like the dismissed and unknown items, both
    // leave the skin byte for byte as it was.
    t.panel.applyMenuItem (COLOR_SELECTOR::MENU_PASTE, 54);
    t.panel.applyMenuItem (COLOR_SELECTOR::MENU_PASTE, -1);
    EXPECT_TRUE (sameBytes (&before, &skin, sizeof (TSKIN3)));
}

TEST (SkinEditor, BulkOperationsChangeTheCurrentGroupOnly)
{
    // Stroke k = 0xS0 RR.. with alpha 0x10 + k, fill with alpha 0x80 + k; clicked colour alpha 0x33.
    const auto stroke = [] (int k) { return ((uint32_t) (0x10 + k) << 24) | 0x00AA0000u | (uint32_t) k; };
    const auto fill = [] (int k) { return ((uint32_t) (0x80 + k) << 24) | 0x0000BB00u | (uint32_t) k; };
    struct Case { int item; std::function<uint32_t (int)> want_stroke, want_fill; };
    // Each item works only on indices 16 to 31, current group 1; e.g. keep-alpha for k = 2 takes
    // colour 0xAA0002 from stroke 0x12AA0002 with alpha 0x82 from fill 0x8200BB02, giving
    // 0x82AA0002. The alpha items take 0x33 from the grid colour in row 1, the row the item is
    // applied to.
    const Case cases[] = {
        { COLOR_SELECTOR::MENU_STROKES_TO_FILL, stroke, stroke },
        { COLOR_SELECTOR::MENU_STROKES_TO_FILL_KEEP_ALPHA, stroke, [&] (int k) { return (stroke (k) & 0xFFFFFFu) | (fill (k) & 0xFF000000u); } },
        { COLOR_SELECTOR::MENU_FILL_TO_STROKES, fill, fill },
        { COLOR_SELECTOR::MENU_STROKE_ALPHA, [&] (int k) { return (stroke (k) & 0xFFFFFFu) | 0x33000000u; }, fill },
        { COLOR_SELECTOR::MENU_FILL_ALPHA, stroke, [&] (int k) { return (fill (k) & 0xFFFFFFu) | 0x33000000u; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.item);
        TPANEL t;
        auto& skin = t.skin();
        t.store().groups.current_group = 1;
        for (int k = 0; k < 16; ++k)
        {
            skin.stroke[16 + k] = stroke (k);
            skin.fill[16 + k] = fill (k);
        }
        skin.setColor (COLOUR_GRID, 0x33FFFFFFu);
        const TSKIN3 before = skin;

        t.panel.applyMenuItem (c.item, 1);

        for (int k = 0; k < 16; ++k)
        {
            EXPECT_EQ (skin.stroke[16 + k], c.want_stroke (k)) << k;
            EXPECT_EQ (skin.fill[16 + k], c.want_fill (k)) << k;
        }
        // Groups 0 and 2 to 7, indices 0 to 15 and 32 to 127, must stay untouched.
        EXPECT_TRUE (sameBytes (skin.stroke, before.stroke, 16 * sizeof (uint32_t)));
        EXPECT_TRUE (sameBytes (skin.fill, before.fill, 16 * sizeof (uint32_t)));
        EXPECT_TRUE (sameBytes (skin.stroke + 32, before.stroke + 32, 96 * sizeof (uint32_t)));
        EXPECT_TRUE (sameBytes (skin.fill + 32, before.fill + 32, 96 * sizeof (uint32_t)));
        // A whole bulk operation is reported as a single skin change.
        EXPECT_EQ (t.skin_changes, 1);
    }
}

TEST (SkinEditor, ApplyColourTakesTheSliderAlphaAndReachesCopies)
{
    TPANEL t;
    auto& s = t.store();
    // Position 1 is the instance's own; position 17 (group 1) a copy of it.
    t.record.instance_index = 1;
    s.slots[0].data = nullptr;
    s.slots[1].data = &t.record;
    s.slots[17].data = &t.record;

    // Row 24 is the stroke of position 1.
    t.panel.selected = strokeSwatch (1);
    t.panel.colour_picker.setCurrentColour (juce::Colour (0xFF102030u), juce::dontSendNotification);
    t.panel.alpha_slider.setValue (0.5, juce::dontSendNotification);
    t.panel.applyColour();

    // The slider's 0.5 gives 127.5, stored as 0x80, so alpha is rounded rather than truncated; the
    // same value reaches stroke[17] because slot 17 holds this instance's record.
    EXPECT_EQ (s.skin_main.stroke[1], 0x80102030u);
    EXPECT_EQ (s.skin_main.stroke[17], 0x80102030u);
    EXPECT_EQ (t.skin_changes, 1);
    EXPECT_EQ (t.panel.template_combo.getSelectedId(), 1);

    // A named colour; and nothing without a selection.
    t.panel.selected = 17;
    t.panel.alpha_slider.setValue (1.0, juce::sendNotificationSync);   // the slider's change applies
    // Row 17 is the warnings colour; with the slider at 1.0 it gets alpha 0xFF and the picker's
    // colour.
    EXPECT_EQ (s.skin_main.getColor (COLOUR_WARNINGS), 0xFF102030u);
    const TSKIN3 before = s.skin_main;
    t.panel.selected = -1;
    // With no selected row, applyColour writes nothing.
    t.panel.applyColour();
    EXPECT_TRUE (sameBytes (&before, &s.skin_main, sizeof (TSKIN3)));
}

TEST (SkinEditor, CancelRestoresTheSkinOfTheOpening)
{
    TPANEL t;
    t.panel.setVisible (true);
    const TSKIN3 opened = t.skin();

    t.panel.template_combo.setSelectedId (4, juce::sendNotificationSync);   // "3_light"
    // Choosing a template in the box writes it at once into the live skin; template 4 has
    // background 0xFFBBBBBB.
    EXPECT_EQ (t.skin().getColor (COLOUR_BACKGROUND), 0xFFBBBBBBu);
    t.panel.selected = 3;
    t.panel.applyColour();
    t.panel.applyMenuItem (COLOR_SELECTOR::MENU_FILL_TO_STROKES, 30);

    // Cancel puts back the copy taken at opening, undoing the template, the colour and the bulk
    // edit together, and hides the panel.
    t.panel.cancelEdit();
    EXPECT_TRUE (sameBytes (&opened, &t.skin(), sizeof (TSKIN3)));
    EXPECT_FALSE (t.panel.isVisible());

    // "close" keeps the changes.
    t.panel.setVisible (true);
    t.panel.template_combo.setSelectedId (3, juce::sendNotificationSync);   // "2_mid"
    t.panel.close_button.triggerClick();   // handled as a message
    // The loop runs for up to 5000 ms until the click has been handled and the panel is hidden.
    runMessageLoopUntil ([&t] { return ! t.panel.isVisible(); }, 5000);
    EXPECT_FALSE (t.panel.isVisible());
    // Template 3 gives background 0xFF404040, which stays because close keeps the edits.
    EXPECT_EQ (t.skin().getColor (COLOUR_BACKGROUND), 0xFF404040u);
}

TEST (SkinEditor, WarningBarPrecedence)
{
    // One panel serves every case: warningText reads the three store flags afresh on each call.
    TPANEL t;
    struct Case { uint8_t vst3, daw, gradient; const char* text; };
    // The daw message needs is_vst3 and use_daw_colours together and then wins over the gradient;
    // with only one of those two set, use_gradient alone decides between the gradient message and
    // no text.
    const Case cases[] = {
        { 1, 1, 0, "! Use daw color overrides sound colors" },
        { 1, 1, 1, "! Use daw color overrides sound colors" },
        { 0, 1, 1, "! Gradient mode overrides sound colors" },
        { 1, 0, 1, "! Gradient mode overrides sound colors" },
        { 0, 1, 0, "" },
        { 1, 0, 0, "" },
    };
    for (const auto& c : cases)
    {
        t.store().is_vst3 = c.vst3;
        t.store().use_daw_colours = c.daw;
        t.store().use_gradient = c.gradient;
        EXPECT_EQ (t.panel.warningText(), juce::String (c.text)) << (int) c.vst3 << (int) c.daw << (int) c.gradient;
    }
}

TEST (SkinEditor, RowsNameTheColourAndForPositionsTheGroup)
{
    TPANEL t;
    EXPECT_EQ (t.panel.rowText (0), " Background");
    EXPECT_EQ (t.panel.rowText (21), " Sum fill");
    // Position rows carry the current group: group 0 here, group 3 once it is switched below.
    EXPECT_EQ (t.panel.rowText (strokeSwatch (0)), " Gr 0 | 0 | stroke");
    t.store().groups.current_group = 3;
    EXPECT_EQ (t.panel.rowText (fillSwatch (15)), " Gr 3 | 15 | fill");
    // 66 + 31 + 96 = 193 is the id of fill position 15 in group 3: 66 + 32 × 3 + 2 × 15 + 1.
    EXPECT_EQ (t.panel.colourIdOf (fillSwatch (15)), 66 + 31 + 96);
    // Row 20, the sum stroke, maps to the sum colour id 48.
    EXPECT_EQ (t.panel.colourIdOf (20), 48);
}

TEST (SkinEditor, UnwritableFolderKeepsTheOldFileAndSaysSo)
{
    TPANEL t;
    const auto folder = t.home.documents.getChildFile ("locked");
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("mine.skin");
    ASSERT_TRUE (file.replaceWithText ("OLD SKIN"));

    // A folder that cannot be written: as root, drop to an ordinary user for the attempt.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    // Root ignores permission bits, so as root the save runs under effective uid 65534.
    const bool was_root = ::geteuid() == 0;
    if (was_root)
        ASSERT_EQ (::seteuid (65534), 0);

    t.panel.saveSkinTo (file);

    // Returning to root first matters: under uid 65534 the chmod that makes the folder writable
    // again would be refused.
    if (was_root)
        ASSERT_EQ (::seteuid (0), 0);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

    // The old file keeps its contents, one console line reports the failure with the path, and no
    // other file is left in the folder.
    EXPECT_EQ (file.loadFileAsString(), "OLD SKIN");
    ASSERT_EQ (t.console.size(), 1);
    EXPECT_EQ (t.console[0], "could not write to: " + file.getFullPathName() + " - check write permissions");
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);   // no temporary file left

    // A folder in the file's place is refused as well.
    const auto dir = t.home.documents.getChildFile ("folder.skin");
    ASSERT_TRUE (dir.createDirectory());
    // Saving onto a directory is refused too: it stays a directory and a second console line is
    // added.
    t.panel.saveSkinTo (dir);
    EXPECT_TRUE (dir.isDirectory());
    EXPECT_EQ (t.console.size(), 2);
}

TEST (SkinEditor, LayoutPutsTwoColumnsOf27RowsBesideThePicker)
{
    TPANEL t;
    auto& p = t.panel;
    // The fixture panel is 600 × 400; the picker takes the left 270 pixels and the swatch list the
    // remaining 330.
    ASSERT_EQ (p.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_EQ (p.swatch_area, juce::Rectangle<int> (270, 0, 330, 400));
    EXPECT_EQ (p.colour_picker.getBounds(), juce::Rectangle<int> (0, 0, 270, 200));
    EXPECT_EQ (p.alpha_slider.getBounds(), juce::Rectangle<int> (6, 200, 240, 20));
    EXPECT_EQ (p.stroke_slider.getY(), 225);
    EXPECT_EQ (p.text_slider.getY(), 250);
    EXPECT_EQ (p.template_combo.getBounds(), juce::Rectangle<int> (6, 312, 120, 40));
    EXPECT_EQ (p.close_button.getBounds(), juce::Rectangle<int> (192, 360, 72, 40));
    // Each column is 165 wide, half of 330, each row 14 high; row 27 starts the second column at x
    // 435.
    EXPECT_EQ (p.swatches[0].bounds, juce::Rectangle<int> (270, 0, 165, 14));
    // 385 rather than 26 × 14 = 364: the 27 rows spread over the full height, and 26 × 400 / 27 ≈
    // 385.2.
    EXPECT_EQ (p.swatches[26].bounds.getY(), 385);
    EXPECT_EQ (p.swatches[27].bounds, juce::Rectangle<int> (435, 0, 165, 14));
    // The sample sits at the right of its row: 570 + 28 = 598, two pixels inside the 600 edge, 10
    // high from y 2.
    EXPECT_EQ (p.swatches[27].sample, juce::Rectangle<int> (570, 2, 28, 10));
    // Row 53, 27 + 26, is the last of the second column and names fill position 15.
    EXPECT_EQ (p.swatches[53].name, " 15 | fill");

    // A tall panel: the picker stops at 300 pixels, the list at 900.
    p.setSize (1000, 1200);
    EXPECT_EQ (p.colour_picker.getHeight(), 300);
    EXPECT_EQ (p.swatch_area.getHeight(), 900);
}

TEST (SkinEditor, ChildEventsAreTestedInThePanelsCoordinates)
{
    TPANEL t;
    auto& p = t.panel;
    p.selected = 5;

    // A press on a child outside the list changes nothing.
    p.mouseDown (pointerEvent (p.close_button, { 2, 5 }));
    EXPECT_EQ (p.selected, 5);

    // A child lying over row 40: its event, in its own coordinates, hits row 40.
    p.alpha_slider.setBounds (p.swatches[40].bounds);
    const juce::Point<int> inSlider (5, 5);
    // Read raw, (5, 5) lies outside the list; only after conversion from the slider's coordinates
    // does it fall on row 40, in the second column.
    ASSERT_FALSE (p.swatch_area.contains (inSlider));
    p.mouseDown (pointerEvent (p.alpha_slider, inSlider));
    EXPECT_EQ (p.selected, 40);

    // A press of the panel itself on swatch 28; then on the list below the rows.
    p.mouseDown (pointerEvent (p, p.swatches[28].bounds.getCentre()));
    EXPECT_EQ (p.selected, 28);
    // y 399 lies past the 14 pixels of row 26 that start at 385, so the press hits no row and
    // clears the selection to -1.
    p.mouseDown (pointerEvent (p, { 599, 399 }));
    EXPECT_EQ (p.selected, -1);
}

TEST (SkinEditor, HelpTextsReachTheConsoleOncePerComponent)
{
    TPANEL t;
    auto& p = t.panel;
    p.mouseMove (pointerEvent (p.load_button, { 3, 3 }));
    // A second move inside the same button logs nothing more; the next move, onto the panel
    // itself, logs the panel's own help text, which is empty.
    p.mouseMove (pointerEvent (p.load_button, { 4, 4 }));
    p.mouseMove (pointerEvent (p, { 300, 30 }));
    ASSERT_EQ (t.console.size(), 2);
    EXPECT_EQ (t.console[0], "Load settings from a custom skin file.");
    EXPECT_EQ (t.console[1], "");
}

TEST (SkinEditor, ScopeShowsThePanelAndItsChangesRepaintTheViews)
{
    redirectHome();
    SCOPE scope;
    DATA_MANAGER record;
    scope.setRecord (&record);
    scope.setSize (900, 400);
    // The panel is found by its component id and must be the scope's own member, bound to the
    // record the scope was given.
    auto* panel = dynamic_cast<COLOR_SELECTOR*> (scope.findChildWithID ("color_selector"));
    ASSERT_EQ (panel, &scope.colour_selector);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (panel->record, &record);

    auto& s = *record.store;
    s.skin_main.setColor (COLOUR_GRID, 0x01020304u);
    // showSkinEditor makes the panel visible against the right edge, 360 + 540 = 900, and takes
    // the undo copy, so skin_undo holds the grid colour set just before.
    scope.showSkinEditor();
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (360, 0, 540, 380));
    EXPECT_EQ (s.skin_undo.getColor (COLOUR_GRID), 0x01020304u);

    // Both flags are cleared first, so a 1 afterwards shows that the paste set them.
    s.redraw_waves = 0;
    s.refresh_toolbar = 0;
    panel->applyMenuItem (COLOR_SELECTOR::MENU_PASTE, 1);
    EXPECT_EQ (s.redraw_waves, 1);
    EXPECT_EQ (s.refresh_toolbar, 1);
}

TEST (SkinEditor, PaintShowsSamplesSelectionAndWarningBar)
{
    TPANEL t;
    auto& p = t.panel;
    t.skin().setColor (COLOUR_WARNINGS, 0xFFFF00FFu);
    t.skin().stroke[0] = 0xFF00FF00u;
    // With is_vst3 and use_daw_colours both on, the daw warning bar is drawn.
    t.store().is_vst3 = 1;
    t.store().use_daw_colours = 1;

    const auto image = renderComponent (p);
    // The sample of position 0's stroke is 28 × 10 = 280 pixels; more than 200 of them must show
    // the pure green.
    EXPECT_GT (countPixels (image, p.swatches[strokeSwatch (0)].sample, juce::Colour (0xFF00FF00u)), 200);
    // The warning bar is drawn in the 14-pixel strip at the bottom, in the warnings colour.
    EXPECT_GT (countPixels (image, { 0, 386, 600, 14 }, juce::Colour (0xFFFF00FFu), 60), 20);

    t.store().use_daw_colours = 0;
    // Without the daw flag no warning applies, so the strip has no pixel of that colour.
    EXPECT_EQ (countPixels (renderComponent (p), { 0, 386, 600, 14 }, juce::Colour (0xFFFF00FFu), 60), 0);
}

TEST (SkinEditor, RightClickMenuOutlivesThePanelSafely)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    TTEST_HOME home = redirectHome();
    // The panel is made without a record; the skin compared is the one reached through
    // getSoundStore().
    auto panel = std::make_unique<COLOR_SELECTOR>();
    const TSKIN3 before = getSoundStore()->skin_main;

    // A right press selects the swatch and has opened the context menu by the time it returns.
    panel->mouseDown (pointerEvent (*panel, panel->swatches[3].bounds.getCentre(), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (panel->selected, 3);
    // The menu is open as the press returns. (Left to the message loop without a focused
    // window of the process, as after another test's window had the focus, it closes itself.)
    EXPECT_GT (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    // The panel goes while its menu is open; the menu's answer then reaches nobody.
    panel.reset();
    // The panel is already destroyed when the menu is dismissed; its result must then touch
    // neither the freed panel nor the skin.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_EQ (std::memcmp (&before, &getSoundStore()->skin_main, sizeof (TSKIN3)), 0);
}

TEST (SkinHandover, PanelWritesIntoTheLiveSkinWaitUntilTheAudioBlockReadingItHasLeft)
{
    // An audio block reads the position strokes (the spectrogram tint) inside a use of
    // record_access; a write of the whole skin must hold it off, not write under it.
    struct TCASE
    {
        // prepare sets up the skin before the audio block takes hold; write is the panel action
        // that replaces the live skin.
        const char* name;
        std::function<void (TPANEL&)> prepare;
        std::function<void (TPANEL&)> write;
    };
    // Cancel writes template 1 back over 3, the combo loads template 3 over 1, and a refused
    // 1000-byte file still clamps text_scale 3.5 in its migration: each writes the whole skin.
    const TCASE cases[] = {
        { "cancel", [] (TPANEL& t) { t.skin().loadTemplate (1); t.panel.setVisible (true); t.skin().loadTemplate (3); },
          [] (TPANEL& t) { t.panel.cancelEdit(); } },
        { "template", [] (TPANEL& t) { t.skin().loadTemplate (1); },
          [] (TPANEL& t) { t.panel.template_combo.setSelectedId (3, juce::sendNotificationSync); } },   // "2_mid"
        { "migration after a load", [] (TPANEL& t) { t.skin().text_scale = 3.5f; },
          [] (TPANEL& t)
          {
              const juce::MemoryBlock odd (1000, true);
              t.panel.loadSkinFrom (t.write ("odd.skin", odd.getData(), odd.getSize()));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TPANEL t;
        c.prepare (t);
        auto& access = t.store().record_access;
        const TSKIN3 before = t.skin();

        std::atomic<bool> holding { false }, written { false };
        bool granted = false, heldOff = false, unchangedWhileHeld = false;
        std::thread block ([&]
        {
            // The use is held for the lifetime of this scope, so the writer may go on only once
            // the thread's lambda returns.
            const THANDOVER_USE use (access);
            granted = use.granted();
            holding = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (2);
            // Waits until the writer registers itself in blocked, or has finished, or two seconds
            // pass.
            while (access.blocked.load() == 0 && ! written.load() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::yield();
            // A writer that did not wait would be done by now.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            // Both checks run while the use is still held: blocked must show the writer still
            // waiting, and the skin must not have changed yet.
            heldOff = access.blocked.load() > 0;
            unchangedWhileHeld = sameBytes (&before, &t.skin(), sizeof (TSKIN3));
        });
        // The write starts only after the block holds record_access.
        while (! holding.load())
            std::this_thread::yield();
        // The write is expected to wait here until the block's use ends.
        c.write (t);
        // Set after the write returns, so a writer that did not wait ends the block's loop early.
        written = true;
        block.join();

        EXPECT_TRUE (granted);
        EXPECT_TRUE (heldOff);
        EXPECT_TRUE (unchangedWhileHeld);
        EXPECT_FALSE (sameBytes (&before, &t.skin(), sizeof (TSKIN3)));   // written once the block had left
        // No writer is left registered as blocked once the write has gone through.
        EXPECT_EQ (access.blocked.load(), 0);
    }
}
