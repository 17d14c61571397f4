// The about panel: its widgets and texts, the process-wide bytes its toggles write (seen
// in every instance's next state block), the refresh after another instance's restore,
// "use daw txt" taking only names a host sent, the layout table, the help line and paint.
#include "tests/editor_fixture.h"
#include "tests/state_fixture.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// The members are built in the order they are declared: the shared state before either add(), the
// editor on the first processor, and the panel reference into that editor. They are destroyed in
// reverse, so the editor goes before the processors and their state.
struct TABOUT_RIG
{
    TSTATE_FIXTURE state;
    TrelvikAudioProcessor& first = state.add();
    TrelvikAudioProcessor& second = state.add();
    std::unique_ptr<TrelvikAudioProcessorEditor> editor = std::make_unique<TrelvikAudioProcessorEditor> (first);
    ABOUT& about = editor->scope.about;
    // Each text the first processor's record reports through on_message, in the order it arrives;
    // the help line test compares it as a whole.
    juce::StringArray messages;

    TABOUT_RIG()
    {
        // The int argument is ignored; only the text is collected.
        first.record.on_message = [this] (const juce::String& text, int) { messages.add (text); };
    }
};

// The byte of a state block that holds each option (forced all paint is not kept).
uint8_t blockByte (const TPRESET& p, int option)
{
    // 255 is neither 0 nor 1, so an option without a byte can never pass the toggle test's
    // comparison by accident.
    switch (option)
    {
        case ABOUT::ANTIALIASING:        return p.view.antialiasing;
        case ABOUT::KEEP_MONITORING:     return p.view.keep_monitoring;
        case ABOUT::USE_DAW_TEXT:        return p.view.use_daw_text;
        case ABOUT::OPTIMIZE_FAST_SYNCS: return p.optimize_fast_syncs;
        case ABOUT::SECURE_SUMMING:      return p.view.secure_summing;
        default:                         return 255;
    }
}
}

// Checks the panel's ID, that it starts hidden, that it points at the first processor's record,
// and each child's order, visibility, help and caption.
TEST (About, CaptionsIdsAndHelpTexts)
{
    TABOUT_RIG rig;
    auto& about = rig.about;
    EXPECT_EQ (about.getComponentID(), "about");
    EXPECT_FALSE (about.isVisible());
    EXPECT_EQ (about.record, &rig.first.record);
    EXPECT_TRUE (about.on_check_updates != nullptr);   // the editor hands the panel its update check

    // The refresh box has no caption to check: it is not a button, and the dynamic_cast below
    // skips it either way.
    struct Case { juce::Component* widget; const char* caption; const char* help; };
    const Case cases[] = {
        { &about.close_button, "close", "" },
        { &about.store_button, "store", "Store all settings as a default preset that will be reloaded by new instances." },
        { &about.refresh_box, nullptr, "How fast will the re-drawing occur. 1) = full screen refresh rate, 2= half ect.." },
        { &about.options[ABOUT::ANTIALIASING], "antialiasing", "If more than 1 sample per pixel, performs antialiasing." },
        { &about.update_button, "check for updates", "Online checks if new version exists, and show changeLogs." },
        { &about.options[ABOUT::KEEP_MONITORING], "even if not playing", "Monitors signal even if daw transport is stopped instead of freezing." },
        { &about.options[ABOUT::USE_DAW_TEXT], "use daw txt (vst3)", "If vst3 and compatible daw, setting track name in daw will auto-update track name in trelvik." },
        { &about.options[ABOUT::OPTIMIZE_FAST_SYNCS], "optimize even fast syncs", "Normally if off, redraw full screen for fast 1/16 1/8 modes. if on try to still optimize." },
        { &about.options[ABOUT::SECURE_SUMMING], "secure summing", "Adds a latency bloc to sum view to ensure accurate summing results in multi-thread contexts." },
        { &about.options[ABOUT::FORCED_ALL_PAINT], "forced all paint", "Forces an all area redraw insttead of optimized reduced one." },
    };

    // Asserted rather than expected, so that getChildComponent (i) below never runs past the real
    // child count.
    ASSERT_EQ (about.getNumChildComponents(), (int) std::size (cases));
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (i);
        EXPECT_EQ (about.getChildComponent (i), c.widget);   // the order they were added in
        EXPECT_TRUE (c.widget->isVisible());
        EXPECT_EQ (c.widget->getHelpText(), c.help);
        if (auto* button = dynamic_cast<juce::Button*> (c.widget); button != nullptr && c.caption != nullptr)
            EXPECT_EQ (button->getButtonText(), c.caption);
    }

    // Item ids are one-based: item i has id i + 1, so "1_ultra fast" is id 1, the one selected at
    // start.
    const char* const items[] = { "1_ultra fast", "2_fast", "3_medium", "4_slow", "5_very_slow" };
    ASSERT_EQ (about.refresh_box.getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (about.refresh_box.getItemId (i), i + 1);
        EXPECT_EQ (about.refresh_box.getItemText (i), items[i]);
    }
    EXPECT_EQ (about.refresh_box.getSelectedId(), 1);
}

// Each option is switched to the opposite of its state and then back, so both values are checked
// and every option ends as it began.
TEST (About, TogglesWriteTheStoreAndEveryInstancesNextBlock)
{
    TABOUT_RIG rig;
    auto& store = rig.state.store();

    for (int option = 0; option < ABOUT::OPTION_COUNT; ++option)
    {
        SCOPED_TRACE (option);
        auto& toggle = rig.about.options[option];
        // Both toggle states are read when the list is built, before the first switch, so the list
        // holds {opposite, original}.
        for (const bool on : { ! toggle.getToggleState(), toggle.getToggleState() })
        {
            toggle.setToggleState (on, juce::sendNotificationSync);
            EXPECT_EQ (rig.about.optionByte (option), on ? 1 : 0);
            // Forced all paint has no byte in the block, so only the panel's own byte is checked
            // for it.
            if (option == ABOUT::FORCED_ALL_PAINT)
                continue;
            // The second processor has no editor, yet its next block must carry the byte too,
            // because the value is process-wide.
            for (auto* p : { &rig.first, &rig.second })
                EXPECT_EQ (blockByte (blockOf (hostSave (*p)), option), on ? 1 : 0);
        }
    }

    // Each refresh id, 1 to 5, goes to the store and into both processors' next blocks.
    for (int id = 1; id <= 5; ++id)
    {
        rig.about.refresh_box.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (store.refresh_rate, id);
        for (auto* p : { &rig.first, &rig.second })
            EXPECT_EQ (blockOf (hostSave (*p)).view.refresh_rate, id);
    }
}

// The panel is shown and hidden once, then another instance restores a block. Showing it again
// must reread the store. is_vst3 is set so the daw text toggle is drawn at full alpha.
TEST (About, ReopeningShowsWhatAnotherInstanceRestored)
{
    TABOUT_RIG rig;
    auto& about = rig.about;
    rig.state.store().is_vst3 = 1;
    about.setVisible (true);
    about.setVisible (false);

    // The block is made for the second processor's instance index, so restoring it goes through
    // that instance.
    auto block = craftedBlock (rig.second.record.instance_index);
    block.view.antialiasing = 0;
    block.view.keep_monitoring = 1;
    block.view.use_daw_text = 0;
    block.optimize_fast_syncs = 0;
    block.view.secure_summing = 0;
    block.view.refresh_rate = 4;
    hostRestore (rig.second, block);

    about.setVisible (true);
    EXPECT_EQ (about.refresh_box.getSelectedId(), 4);
    EXPECT_FALSE (about.options[ABOUT::ANTIALIASING].getToggleState());
    EXPECT_TRUE (about.options[ABOUT::KEEP_MONITORING].getToggleState());
    EXPECT_FALSE (about.options[ABOUT::USE_DAW_TEXT].getToggleState());
    EXPECT_FALSE (about.options[ABOUT::OPTIMIZE_FAST_SYNCS].getToggleState());
    EXPECT_FALSE (about.options[ABOUT::SECURE_SUMMING].getToggleState());
    EXPECT_NEAR (about.options[ABOUT::USE_DAW_TEXT].getAlpha(), 1.0f, 0.01f);
}

// Without VST3 the daw text toggle is drawn at half alpha, yet a click still writes the store.
TEST (About, DawTextToggleDimmedWithoutVst3AndStillClickable)
{
    TABOUT_RIG rig;
    auto& store = rig.state.store();
    store.is_vst3 = 0;
    auto& toggle = rig.about.options[ABOUT::USE_DAW_TEXT];
    // The toggle is set on without notification while the store holds 0, so the mismatch shows
    // whether showing the panel refreshed it.
    toggle.setToggleState (true, juce::dontSendNotification);
    store.use_daw_text = 0;

    rig.about.setVisible (true);
    EXPECT_NEAR (toggle.getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (toggle.getToggleState());   // not refreshed in the VST 2 build
    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (store.use_daw_text, 0);
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (store.use_daw_text, 1);
}

TEST (About, DawTextCopiesOnlyNamesTheHostSent)
{
    TABOUT_RIG rig;
    auto& store = rig.state.store();
    auto& toggle = rig.about.options[ABOUT::USE_DAW_TEXT];
    toggle.setToggleState (false, juce::sendNotificationSync);

    // The instance indices also index the store's slots.
    const int a = rig.first.record.instance_index, b = rig.second.record.instance_index;
    rig.first.record.setSoundName (a, "Lead vox");
    rig.second.record.setSoundName (b, "Bass DI");
    // Only the second processor receives a name from the host.
    rig.second.updateTrackProperties ({ "Bass track", juce::Colour() });
    EXPECT_EQ (store.slots[b].name, "Bass DI");     // the option was off
    // With no host name received, the first slot's track name is its index as text.
    EXPECT_EQ (store.slots[a].track_name, juce::String (a));

    // Switching on copies a host name over the sound name only where one was sent.
    toggle.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (store.slots[a].name, "Lead vox");    // no host name: the user's name stays
    EXPECT_EQ (store.slots[b].name, "Bass track");

    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (store.slots[b].name, "Bass track");  // switching off restores nothing
}

// At 1000 by 400 the expected bounds show the table at work. The option rows step down 28 px each
// from y 80, 7% of the height, and they overlap, being 40 px tall.
TEST (About, LayoutFollowsTheFractionTable)
{
    TABOUT_RIG rig;
    auto& about = rig.about;
    about.setBounds (0, 0, 1000, 400);

    struct Case { juce::Component* widget; Rect bounds; };
    const Case cases[] = {
        { &about.close_button, { 850, 348, 130, 40 } },
        { &about.store_button, { 850, 300, 130, 40 } },
        { &about.update_button, { 25, 280, 250, 48 } },
        { &about.refresh_box, { 600, 40, 350, 40 } },
        { &about.options[ABOUT::ANTIALIASING], { 600, 80, 350, 40 } },
        { &about.options[ABOUT::KEEP_MONITORING], { 600, 108, 350, 40 } },
        { &about.options[ABOUT::USE_DAW_TEXT], { 600, 136, 350, 40 } },
        { &about.options[ABOUT::OPTIMIZE_FAST_SYNCS], { 600, 164, 350, 40 } },
        { &about.options[ABOUT::SECURE_SUMMING], { 600, 192, 350, 40 } },
        { &about.options[ABOUT::FORCED_ALL_PAINT], { 600, 220, 350, 40 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.widget->getBounds(), c.bounds) << c.widget->getHelpText();
    EXPECT_EQ (about.text_area, Rect (400, 20, 600, 320));
    EXPECT_EQ (about.size_area, Rect (0, 0, 1000, 400));

    // Zero width and height.
    about.setBounds (0, 0, 0, 0);   // an empty panel lays out without dividing by zero
    EXPECT_EQ (about.refresh_box.getWidth(), 0);
}

TEST (About, HelpLineFollowsThePointer)
{
    TABOUT_RIG rig;
    auto& about = rig.about;
    about.setBounds (0, 0, 1000, 400);
    about.setVisible (true);

    // The centre of a widget, in the panel's coordinates, which is where the pointer events are
    // placed.
    const auto over = [&] (juce::Component& c) { return about.getLocalArea (&c, c.getLocalBounds()).getCentre(); };
    about.mouseMove (pointerEvent (about, over (about.options[ABOUT::SECURE_SUMMING]), {}));
    // A second move over the same widget adds no message.
    about.mouseMove (pointerEvent (about, over (about.options[ABOUT::SECURE_SUMMING]), {}));   // same widget: once
    about.mouseMove (pointerEvent (about, over (about.update_button), {}));
    about.mouseMove (pointerEvent (about, over (about.close_button), {}));
    about.mouseMove (pointerEvent (about, over (about.refresh_box), {}));
    // The close button's help text is empty, so moving onto it reports "".
    EXPECT_EQ (rig.messages, juce::StringArray ({
        "Adds a latency bloc to sum view to ensure accurate summing results in multi-thread contexts.",
        "Online checks if new version exists, and show changeLogs.",
        "",
        "",   // the combo box's label, which has no help of its own...
        "How fast will the re-drawing occur. 1) = full screen refresh rate, 2= half ect..",   // ...then the row's
    }));
}

// Paints into a cleared ARGB image and checks three places: the frame's grey, the fill's alpha and
// the title's pixels.
TEST (About, PaintsItsBackgroundFrameAndTitle)
{
    TABOUT_RIG rig;
    auto& about = rig.about;
    about.setBounds (0, 0, 800, 300);
    juce::Image image (juce::Image::ARGB, 800, 300, true);
    {
        // The Graphics lives in its own block, so it is gone before any pixel is read.
        juce::Graphics g (image);
        about.paintEntireComponent (g, true);
    }
    EXPECT_EQ (image.getPixelAt (0, 150).getARGB(), 0xff808080u);          // the frame
    EXPECT_EQ (image.getPixelAt (450, 270).getAlpha(), 0xdd);              // the translucent fill
    // The helper's count over the title rectangle must pass 20, which shows text was drawn there.
    EXPECT_GT (countPixels (image, { 10, 5, 150, 25 }, juce::Colour (0xff808080), 40), 20);   // "Trelvik Pro"
}

TEST (About, StoreWritesTheDefaultPresetAndCloseHides)
{
    // Without a display the message box "store" opens cannot appear, so the test stops here.
    ASSERT_TRUE (haveDisplay());   // "store" reports in a message box
    TABOUT_RIG rig;
    auto& about = rig.about;
    const auto file = rig.state.home.trelvik.getChildFile ("default.preset");
    // The folder is removed first, so the size check below can only pass if the button wrote the
    // file again.
    rig.state.home.trelvik.deleteRecursively();

    about.setVisible (true);
    about.store_button.onClick();
    // The file is exactly one TPRESET in size.
    EXPECT_EQ (file.getSize(), (juce::int64) sizeof (TPRESET));

    // Close is pressed through its click handler, the same path a real click takes.
    about.close_button.onClick();
    EXPECT_FALSE (about.isVisible());
}
