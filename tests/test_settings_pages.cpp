// The paint, channels, display-values and sync pages built headless over a live toolbar:
// each page's rows found by caption and fired with synthetic events, the toolbar cells they
// refresh, the requests they raise and where their settings sit in a saved block.
#include "editor/menus/channels_menu.h"
#include "editor/menus/paint_menu.h"
#include "editor/menus/sync_menu.h"
#include "editor/menus/toolbar_pages.h"
#include "editor/menus/values_menu.h"
#include "engine/skin.h"
#include "tests/menu_fixture.h"
#include "tests/state_fixture.h"
#include "tests/toolbar_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Fixture for the pages that act on a toolbar. A live toolbar fixture supplies the store and
// record. The context callbacks both count what a page requests and pass cell refreshes on to the
// real toolbar, so tests can read the cell labels afterwards.
struct TPAGES_RIG : ::testing::Test
{
    // Declared first, so it is built before, and destroyed after, the page and context that refer
    // to it.
    TTOOLBAR_FIXTURE fixture { 2 };
    TSOUND_STORE& s = fixture.store();
    TMENU_CONTEXT context;
    std::vector<int> refreshed;
    int skinEditorShown = 0;
    TMENU_PAGE page;   // destroyed before the toolbar, whose hz_slider may point into it

    void SetUp() override
    {
        // Every test starts outside the standalone build, so the DAW colours row shows only when a
        // test sets is_vst3 or is_standalone.
        s.is_standalone = 0;
        context.store = &s;
        context.record = &fixture.record();
        context.menu_scale = 1.2f;
        // Returns the live toolbar on every call; a test can clear this member to have the toolbar
        // missing.
        context.toolbar = [this]() -> TOOLBAR* { return &fixture.bar(); };
        // Records the cell and refreshes it on the toolbar, so a label check sees the new text at
        // once.
        context.refresh_cell = [this] (int cell)
        {
            refreshed.push_back (cell);
            fixture.bar().refreshCell (cell);
        };
        context.on_invalidate = [this] { ++fixture.invalidations; };
        context.on_repaint = [this] { ++fixture.repaints; };
        context.show_skin_editor = [this] { ++skinEditorShown; };
    }

    // The same lookup as in the other page tests, but with the row size as a parameter, since some
    // rows are taller or set side by side.
    template <typename W>
    W& widget (const juce::String& caption, int width = 116, int height = 30)
    {
        auto* w = page.findAs<W> (caption);
        if (w == nullptr)
            throw std::runtime_error (("no widget " + caption).toStdString());
        layoutRow (*w, width, height);
        return *w;
    }

    // Presses item i of a stacked list laid out with `n` rows of 30 px.
    void pickStacked (kiv_listbox& list, int i, int n)
    {
        // The list is 4 px taller than its n rows, and item i is pressed at its centre, 2 + 30 i +
        // 15. Item 4 of 6 is therefore pressed at y 137 in a 184 px list.
        layoutRow (list, 116, 4 + 30 * n);
        pressAt (list, { 20, 2 + 30 * i + 15 });
    }

    juce::String cellLabel (int cell) { return fixture.bar().cells[cell].label; }

    // Whether a menu (or one of its sub-menus) shows the widget, and whether its click closes.
    static const juce::PopupMenu::Item* itemOf (const juce::PopupMenu& menu, const juce::Component* w)
    {
        // The true flag makes the iterator walk sub-menus too. The returned pointer points into
        // the menu, so it is valid only while that menu is unchanged.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (auto* c = it.getItem().customComponent.get(); c != nullptr && (c == w || c->isParentOf (w)))
                return &it.getItem();   // the menu wraps a plain component in an item of its own
        return nullptr;
    }
};

// PaintMenu builds only on demand, so a test can set the store before the page reads it.
struct PaintMenu : TPAGES_RIG { void build() { buildPaintPage (page, context); } };
struct ChannelsMenu : TPAGES_RIG { void SetUp() override { TPAGES_RIG::SetUp(); buildChannelsPage (page, context); } };
// ValuesMenu also builds inside each test, after the display flags have been set.
struct ValuesMenu : TPAGES_RIG {};
struct SyncMenu : TPAGES_RIG { void SetUp() override { TPAGES_RIG::SetUp(); buildSyncPage (page, context); } };
}

// ---- paint --------------------------------------------------------------------------------------

TEST_F (PaintMenu, DawColoursRowOnlyInBuildsThatReceiveTrackColours)
{
    struct Case { uint8_t vst3, standalone; bool shown; };
    // The row is offered when either the VST3 flag or the standalone flag is set, and hidden when
    // neither is.
    for (const auto& c : { Case { 0, 0, false }, Case { 1, 0, true }, Case { 0, 1, true } })
    {
        s.is_vst3 = c.vst3;
        s.is_standalone = c.standalone;
        TMENU_PAGE fresh;
        buildPaintPage (fresh, context);
        // The row exists even when hidden; only its menu item is left out.
        auto* daw = fresh.find ("Use Daw colors");
        ASSERT_NE (daw, nullptr);   // built in every build, with its help text
        EXPECT_TRUE (daw->help_text.startsWith ("If vst3 and compatible daw"));
        EXPECT_EQ (itemOf (fresh.menu, daw) != nullptr, c.shown) << (int) c.vst3 << (int) c.standalone;
    }
}

TEST_F (PaintMenu, DawColoursTakeTheHostColourAndAZeroKeepsTheSkin)
{
    s.is_vst3 = 1;
    s.use_daw_colours = 0;
    s.refresh_toolbar = 0;
    auto& skin = s.skin_main;
    const uint32_t keptStroke = skin.stroke[1], keptFill = skin.fill[1];
    const juce::Colour oldFill (skin.fill[0]);
    // Slot 0 has a host colour and slot 1 a zero one. With a zero colour, the second skin entry
    // must keep its stroke and fill.
    s.slots[0].track_colour = (int32_t) 0xFF2080FF;
    s.slots[1].track_colour = 0;
    build();

    pressAt (widget<kiv_bool> ("Use Daw colors"), { 20, 10 });
    EXPECT_EQ (s.use_daw_colours, 1);
    // The stroke takes the host colour unchanged; the fill takes only its hue and keeps the old
    // fill's saturation, brightness and alpha.
    EXPECT_EQ (skin.stroke[0], 0xFF2080FFu);
    const juce::Colour fill (skin.fill[0]);
    EXPECT_NEAR (fill.getHue(), juce::Colour (0xFF2080FFu).getHue(), 0.01f);
    EXPECT_NEAR (fill.getSaturation(), oldFill.getSaturation(), 0.01f);
    EXPECT_NEAR (fill.getBrightness(), oldFill.getBrightness(), 0.01f);
    EXPECT_EQ (fill.getAlpha(), oldFill.getAlpha());
    EXPECT_EQ (skin.stroke[1], keptStroke);
    EXPECT_EQ (skin.fill[1], keptFill);
    // Applying the host colours asks for a toolbar refresh.
    EXPECT_EQ (s.refresh_toolbar, 1);

    // Off again: the host's colours stay, the toolbar still refreshes.
    s.refresh_toolbar = 0;
    // Toggling off again does not restore the old skin.
    pressAt (widget<kiv_bool> ("Use Daw colors"), { 20, 10 });
    EXPECT_EQ (skin.stroke[0], 0xFF2080FFu);
    EXPECT_EQ (s.refresh_toolbar, 1);
}

TEST_F (PaintMenu, AlphaOffsetsRoundHalfToEven)
{
    struct Case { float alpha; int expected; };
    // An alpha offset from -1 to 1 maps to 0 to 255 and is clamped outside that range. Offset 0
    // lands on 127.5, which rounds half to even to 128.
    for (const auto& c : { Case { -1.0f, 0 }, Case { 0.0f, 128 }, Case { 1.0f, 255 }, Case { -2.0f, 0 }, Case { 5.0f, 255 } })
        EXPECT_EQ (juce::Colour (offsetsToColour (0.0f, 0.0f, 0.0f, c.alpha)).getAlpha(), c.expected) << c.alpha;
    // No number reads as no offset.
    EXPECT_EQ (juce::Colour (offsetsToColour (NAN, 0.0f, 0.0f, 0.0f)).getHue(),
               juce::Colour (offsetsToColour (0.0f, 0.0f, 0.0f, 0.0f)).getHue());
}

TEST_F (PaintMenu, MovingOnlyHueKeepsTheSecondColoursSaturation)
{
    // The default second colour opens with no offset (bar the alpha) and comes back unchanged.
    EXPECT_EQ (s.skin_main.second_colour_offset, SKIN_SECOND_COLOUR_OFFSET_DEFAULT);
    // The default constant is pinned here, so any change to it shows up in this test.
    EXPECT_EQ (SKIN_SECOND_COLOUR_OFFSET_DEFAULT, 0x6640BFBFu);
    build();
    // Building decodes the current second colour into offsets, all near zero except alpha.
    EXPECT_NEAR (second_colour_offsets.hue, 0.0f, 0.01f);
    EXPECT_NEAR (second_colour_offsets.saturation, 0.0f, 0.01f);
    EXPECT_NEAR (second_colour_offsets.lightness, 0.0f, 0.01f);
    EXPECT_NEAR (second_colour_offsets.alpha, -0.2f, 0.01f);
    auto& hue = widget<kiv_slider> ("Hue");
    // Typing back the same hue, to six decimals, must leave the stored colour exactly the same.
    hue.editor.setText (juce::String (second_colour_offsets.hue, 6), false);
    hue.applyTypedText();
    EXPECT_EQ (s.skin_main.second_colour_offset, 0x6640BFBFu);

    // A colour whose HSB and HSL saturations differ keeps its (HSL) saturation when only
    // "Hue" moves.
    const auto pale = juce::Colour::fromHSL (0.1f, 0.3f, 0.7f, 1.0f);
    // Written straight into the store as the second colour; a fresh page is then built, so its
    // sliders read this colour.
    s.skin_main.second_colour_offset = pale.getARGB();
    TMENU_PAGE fresh;
    buildPaintPage (fresh, context);
    auto* moved = fresh.findAs<kiv_slider> ("Hue");
    ASSERT_NE (moved, nullptr);
    layoutRow (*moved);
    // Only the hue moves, so the HSL saturation and lightness must survive the round trip.
    moved->editor.setText ("0.5", false);
    moved->applyTypedText();
    const juce::Colour after (s.skin_main.second_colour_offset);
    EXPECT_NEAR (after.getHue(), 0.75f, 0.01f);
    EXPECT_NEAR (after.getSaturationHSL(), pale.getSaturationHSL(), 0.01f);
    EXPECT_NEAR (after.getLightness(), pale.getLightness(), 0.01f);
}

TEST_F (PaintMenu, PaintModeAndEditSkin)
{
    build();
    // The page's paint mode choice opens on the store's current index.
    EXPECT_EQ (paint_mode_choice, s.paint_mode_index);
    // Item 0 of 3 is Stroke: it sets stroke on and fill off, and asks for a repaint.
    pickStacked (*page.findAs<kiv_listbox> (" Paint Mode: "), 0, 3);   // "Stroke"
    EXPECT_EQ (s.paint_mode_index, 0);
    EXPECT_EQ (s.paint_mode.stroke, 1);
    EXPECT_EQ (s.paint_mode.fill, 0);
    EXPECT_GE (fixture.repaints, 1);

    // The combobox captioned with a single space is picked with result 2, which sets gradient map
    // 1.
    widget<kiv_combobox> (" ").applyListResult (2);   // "Hz hue | Vol lum"
    EXPECT_EQ (s.gradient.map, 1);

    auto& edit = widget<kiv_button_nocb> ("Edit Skin");
    const auto* item = itemOf (page.menu, &edit);
    ASSERT_NE (item, nullptr);
    // An item triggered automatically closes the menu when clicked, so clicking Edit Skin also
    // closes the page.
    EXPECT_TRUE (item->customComponent->isTriggeredAutomatically());   // its click closes the menu
    pressAt (edit, { 20, 10 });
    EXPECT_EQ (skinEditorShown, 1);
}

// ---- channels -----------------------------------------------------------------------------------

TEST_F (ChannelsMenu, PickingAPairChangesTheLrCellAtOnce)
{
    // The module-level channel choice opens at 2 in this fixture.
    EXPECT_EQ (channel_choice, 2);
    auto& list = *page.findAs<kiv_listbox> (" Channel: ");
    s.dual_stacked = 0;
    // With stacking off, item 4 of 6 sets channel mode 4, and the LR cell's label changes at once
    // through refresh_cell.
    pickStacked (list, 4, 6);   // "LR"
    EXPECT_EQ (s.channel_mode, 4);
    EXPECT_EQ (cellLabel (CELL_LR), "L+R 2");
    EXPECT_EQ (s.redraw_waves, 1);
    EXPECT_EQ (s.fft.redraw, 1);

    // Turning stacking on changes the same cell's label again.
    pressAt (widget<kiv_bool> ("LR/MS stack/over"), { 20, 10 });
    EXPECT_EQ (s.dual_stacked, 1);
    EXPECT_EQ (cellLabel (CELL_LR), "L+R 1");
}

TEST_F (ChannelsMenu, StackToggleInASingleModeStillRedraws)
{
    // In a single-channel mode the stack toggle still asks for a wave redraw and exactly one
    // invalidation.
    s.channel_mode = 0;
    s.redraw_waves = 0;
    const int before = fixture.invalidations;
    pressAt (widget<kiv_bool> ("LR/MS stack/over"), { 20, 10 });
    EXPECT_EQ (s.redraw_waves, 1);
    EXPECT_EQ (fixture.invalidations, before + 1);
    EXPECT_EQ (cellLabel (CELL_LR), "L");

    // Without a toolbar (it went away while the page was open) nothing is applied.
    context.toolbar = nullptr;
    TMENU_PAGE fresh;
    buildChannelsPage (fresh, context);
    auto* list = fresh.findAs<kiv_listbox> (" Channel: ");
    pickStacked (*list, 5, 6);
    EXPECT_EQ (s.channel_mode, 5);
}

// ---- display values -----------------------------------------------------------------------------

TEST_F (ValuesMenu, WaveformsOnlyClearsBothFlagsAndTheFftCell)
{
    s.fft.show_fft = 1;
    s.fft.fft_only = 1;
    // With both flags on, the page opens on choice 0.
    buildValuesPage (page, context);
    EXPECT_EQ (display_mode_choice, 0);
    s.refresh_layout = 0;
    // Item 2 of 3 clears both flags, refreshes only the FFT cell and asks for a layout refresh.
    pickStacked (*page.findAs<kiv_listbox> (" Mode: "), 2, 3);   // "Waveforms only"
    EXPECT_EQ (s.fft.show_fft, 0);
    EXPECT_EQ (s.fft.fft_only, 0);
    EXPECT_EQ (refreshed, std::vector<int> { CELL_FFT });
    EXPECT_EQ (cellLabel (CELL_FFT), "FFT-");
    EXPECT_EQ (s.refresh_layout, 1);

    struct Case { uint8_t show, only; int choice; };
    // displayModeOf maps the flags to a choice: show_fft alone gives 1, fft_only alone gives 2,
    // and both together give 0.
    for (const auto& c : { Case { 1, 0, 1 }, Case { 0, 1, 2 }, Case { 1, 1, 0 } })
    {
        s.fft.show_fft = c.show;
        s.fft.fft_only = c.only;
        EXPECT_EQ (displayModeOf (s), c.choice);
    }
}

TEST_F (ValuesMenu, GridItemsAndSharedFftRows)
{
    buildValuesPage (page, context);
    auto& grid = widget<kiv_combobox> (" Grid Wav: ");
    // The wave grid caption opens at 4. List result n sets wave_grid to n - 1, and the caption
    // follows: result 1 gives 0, shown as " -", and result 2 gives 1, shown as Off.
    EXPECT_EQ (grid.caption, " Grid Wav: 4");
    grid.applyListResult (1);
    EXPECT_EQ (s.wave_grid, 0);
    EXPECT_EQ (grid.caption, " Grid Wav:  -");
    grid.applyListResult (2);
    EXPECT_EQ (s.wave_grid, 1);
    EXPECT_EQ (grid.caption, " Grid Wav: Off");

    // The FFT page's "Show Datas" is this page's "Values infos Fft".
    s.fft.show_values = 1;
    // The press flips the shared flag from 1 to 0.
    pressAt (widget<kiv_bool> ("Values infos Fft"), { 20, 10 });
    EXPECT_EQ (s.fft.show_values, 0);
}

TEST_F (ValuesMenu, OverlayAndOpenGlCallbacksOnlyWhenSet)
{
    buildValuesPage (page, context);
    // This fixture sets no overlay layer, so only the invalidation path runs.
    ASSERT_EQ (fixture.record().overlay_layer, nullptr);
    const int before = fixture.invalidations;
    pressAt (widget<kiv_bool> ("Peak value"), { 20, 10 });   // no overlay layer: only the invalidation
    EXPECT_EQ (fixture.invalidations, before + 1);

    int switched = 0;
    // Clears any pending OpenGL change left from before, so pending() below reflects this press
    // alone.
    s.opengl_change_pending.take();
    // With no on_open_gl_changed set, the switch stays as a pending request on the store.
    pressAt (widget<kiv_bool> ("Use Open GL"), { 20, 10 });   // no callback installed
    EXPECT_EQ (s.use_opengl, 1);
    EXPECT_TRUE (s.opengl_change_pending.pending());
    // Once a callback is installed, the next toggle calls it exactly once.
    fixture.bar().on_open_gl_changed = [&switched] { ++switched; };
    pressAt (widget<kiv_bool> ("Use Open GL"), { 20, 10 });
    EXPECT_EQ (s.use_opengl, 0);
    EXPECT_EQ (switched, 1);

    // These two rows only set their flags.
    pressAt (widget<kiv_bool> ("True Peaks"), { 20, 10 });
    EXPECT_EQ (s.show_true_peaks, 1);
    pressAt (widget<kiv_bool> ("LUFS"), { 20, 10 });
    EXPECT_EQ (s.dsp.show_lufs, 1);
}

// ---- sync ---------------------------------------------------------------------------------------

TEST_F (SyncMenu, FourBarsLeavesFreeHzMode)
{
    // Free-Hz mode is on and the beat length is known, so the sweep can be checked: 4 bars is 16
    // beats, and 16 × 1000 = 16000 samples.
    s.free_hz_mode = 1;
    s.dur.samples_per_beat = 1000.0;
    pickStacked (*page.findAs<kiv_listbox> (" Sync: "), 6, 7);   // "4 bars"
    EXPECT_EQ (s.sync.index, 6);
    EXPECT_EQ (s.sync.beats, 16.0);
    EXPECT_EQ (s.free_hz_mode, 0);
    EXPECT_EQ (s.dur.sweep_samples, 16000.0);

    // "Scroll" switched on in free-Hz mode leaves it too.
    s.free_hz_mode = 1;
    // Turning Scroll on also leaves free-Hz mode.
    pressAt (widget<kiv_bool> ("Scroll"), { 20, 10 });
    EXPECT_EQ (s.scroll, 1);
    EXPECT_EQ (s.free_hz_mode, 0);
}

TEST_F (SyncMenu, NoteAndOctaveGiveTheNotesFrequencyOnTheHzSlider)
{
    auto* hz = page.findAs<kiv_slider> ("Hz");
    ASSERT_NE (hz, nullptr);
    // Building the page registers its Hz slider as the toolbar's hz_slider.
    EXPECT_EQ (fixture.bar().hz_slider, hz);

    // The note grid is a 4 × 3 matrix starting at (8, 2). Note n is pressed 5 px inside the cell
    // at column n % 4 and row n / 4, so note 11 is pressed at (88, 43).
    auto& notes = widget<kiv_mx> (" Note: ", 116, 58);   // 4 x 3 cells of 25 x 18
    auto& octave = widget<kiv_sliderInt> ("Octave");
    struct Case { int octave; int note; float hz; };
    // Octave 3 with note 0 gives 440 Hz; octave -2 is five octaves lower, so 440 / 32 = 13.75.
    for (const auto& c : { Case { 3, 0, 440.0f }, Case { -2, 0, 13.75f }, Case { 4, 11, 1661.2f } })
    {
        s.free_hz_mode = 0;
        octave.editor.setText (juce::String (c.octave), false);
        octave.applyTypedText();
        EXPECT_EQ (s.octave, c.octave);
        pressAt (notes, { 8 + (c.note % 4) * 25 + 5, 2 + (c.note / 4) * 18 + 5 });
        EXPECT_EQ (s.note, c.note);
        EXPECT_NEAR (s.free_hz, c.hz, 0.05f) << c.octave << " " << c.note;
        EXPECT_EQ (s.free_hz_mode, 1);
        EXPECT_EQ (hz->value_text, juce::String (s.free_hz, 2));
        // The tempo follows the frequency as hz × 60 beats per minute, within 3.
        EXPECT_NEAR (s.tempo, c.hz * 60.0, 3.0);
    }
}

TEST_F (SyncMenu, DoubleAndHalveScaleTempoAndFrequency)
{
    auto& x2 = widget<kiv_button> ("X2");
    auto& half = widget<kiv_button> ("/2");
    auto& record = fixture.record();

    // Starting in free-Hz mode at 2 Hz and 120 BPM, X2 doubles both values.
    s.free_hz_mode = 1;
    s.free_hz = 2.0f;
    s.setTempo (120.0, true, true);
    record.sample_counter = 1234;
    pressAt (x2, { 20, 8 });
    EXPECT_DOUBLE_EQ (s.tempo, 240.0);
    EXPECT_FLOAT_EQ (s.free_hz, 4.0f);
    EXPECT_EQ (menu_button_pressed, 0);
    // The restart is a request the instance's own audio thread takes.
    EXPECT_EQ (record.sample_counter, 1234);
    EXPECT_TRUE (record.sweep_restart.pending());

    struct Case { kiv_button* button; float hz; };
    // At 3000 Hz X2, and at 0.15 Hz /2, leave the frequency unchanged, yet both presses still
    // switch to free-Hz mode and request a restart.
    for (const auto& c : { Case { &x2, 3000.0f }, Case { &half, 0.15f } })
    {
        s.free_hz_mode = 0;
        s.free_hz = c.hz;
        // Clears the restart request first, so pending() below reflects this press alone.
        record.sweep_restart.take();
        pressAt (*c.button, { 20, 8 });
        EXPECT_EQ (s.free_hz_mode, 1);
        EXPECT_FLOAT_EQ (s.free_hz, c.hz);
        EXPECT_TRUE (record.sweep_restart.pending());
    }

    s.free_hz = 3.0f;
    // Within range, /2 halves the frequency: 3 Hz becomes 1.5.
    pressAt (half, { 20, 8 });
    EXPECT_FLOAT_EQ (s.free_hz, 1.5f);
}

TEST_F (SyncMenu, TypedHzAndAutoRows)
{
    auto& hz = widget<kiv_slider> ("Hz");
    // Typed 9999 is held to 4000 Hz, and free-Hz mode is switched on.
    hz.editor.setText ("9999", false);
    hz.applyTypedText();
    EXPECT_FLOAT_EQ (s.free_hz, 4000.0f);
    EXPECT_EQ (s.free_hz_mode, 1);

    // The Auto items sit side by side, 33 px wide from x 8, so x 51 lands in the second item, mode
    // 1.
    auto& autoMode = widget<kiv_listbox> (" Auto: ", 116, 25);   // side by side, 33 px each
    pressAt (autoMode, { 8 + 33 + 10, 10 });
    EXPECT_EQ (s.auto_hz.mode, 1);
    // After mode 1 is chosen, the auto Octave: row is expected to read 2.
    EXPECT_EQ (widget<kiv_sliderInt> ("Octave:").value_text, "2");
}

TEST_F (SyncMenu, PagesOpenFromTheirCells)
{
    // Installing puts the four page builders on the toolbar.
    installSettingsPages (fixture.bar());
    const auto& pages = fixture.bar().pages;
    EXPECT_TRUE (pages.paint && pages.channels && pages.values && pages.sync);
    struct Case { int cell; int own; };
    for (const auto& c : { Case { PAINT_PAGE_CELL, CELL_SKIN }, Case { CHANNELS_PAGE_CELL, CELL_LR },
                           Case { VALUES_PAGE_CELL, CELL_SHOW }, Case { SYNC_PAGE_CELL, CELL_BEAT } })
    {
        // Each page cell's context names the toolbar cell it refreshes and resolves to the live
        // toolbar.
        const auto ctx = menuContextForCell (fixture.bar(), c.cell);
        EXPECT_EQ (ctx.own_cell, c.own);
        EXPECT_EQ (liveToolbar (ctx), &fixture.bar());
    }
}

// Each page setting gets a distinct value before the block is saved, so each read at a fixed
// offset ties one setting to its place in the block.
TEST (SyncMenuState, PageSettingsSitAtTheirStateOffsets)
{
    TSTATE_FIXTURE state;
    auto& processor = state.add();
    auto& s = state.store();
    s.channel_mode = 4;
    s.dual_stacked = 1;
    s.wave_grid = 1;
    s.free_hz = 1661.2f;
    s.note = 11;
    s.octave = 4;
    s.show_true_peaks = 1;
    s.roll = 0.25f;
    s.dsp.show_lufs = 1;
    s.fft.show_fft = 1;
    s.fft.fft_only = 1;
    s.fft.show_values = 0;
    s.use_opengl = 1;

    const auto image = hostSave (processor);
    // The exact block size is checked first, so a change to the block's layout fails here before
    // the offset reads.
    ASSERT_EQ (image.size(), (size_t) 13152);
    EXPECT_EQ (readAt<int32_t> (image, 164), 4);
    EXPECT_EQ (image[233], 1);
    EXPECT_EQ (image[236], 1);
    EXPECT_FLOAT_EQ (readAt<float> (image, 284), 1661.2f);
    EXPECT_EQ (readAt<int32_t> (image, 288), 11);
    EXPECT_EQ (readAt<int32_t> (image, 292), 4);
    EXPECT_EQ (image[307], 1);
    EXPECT_FLOAT_EQ (readAt<float> (image, 316), 0.25f);
    EXPECT_EQ (image[320], 1);
    EXPECT_EQ (image[328], 1);
    EXPECT_EQ (image[329], 1);
    EXPECT_EQ (image[336], 0);
    EXPECT_EQ (image[369], 1);
}
