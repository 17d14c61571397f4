// The about panel: its widgets, what they write, its layout and its picture.
#include "views/about.h"

#include "engine/data_manager.h"
#include "engine/default_files.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "widgets/kiv_look.h"
#include "widgets/modal_dialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// One row of the option list: the toggle's caption, the help text sent while the pointer is over
// it, and the toggle's top as a fraction of the panel height, which resized passes to
// setBoundsRelative.
struct TOPTION_ROW
{
    const char* caption;
    const char* help;
    float y;
};

// Indexed by the option enum, so row i belongs to options[i] and to optionByte(i); the rows step
// down 0.07 of the height apiece, from 0.20 to 0.55.
const TOPTION_ROW option_rows[ABOUT::OPTION_COUNT] = {
    { "antialiasing", "If more than 1 sample per pixel, performs antialiasing.", 0.20f },
    { "even if not playing", "Monitors signal even if daw transport is stopped instead of freezing.", 0.27f },
    { "use daw txt (vst3)", "If vst3 and compatible daw, setting track name in daw will auto-update track name in trelvik.", 0.34f },
    { "optimize even fast syncs", "Normally if off, redraw full screen for fast 1/16 1/8 modes. if on try to still optimize.", 0.41f },
    { "secure summing", "Adds a latency bloc to sum view to ensure accurate summing results in multi-thread contexts.", 0.48f },
    { "forced all paint", "Forces an all area redraw insttead of optimized reduced one.", 0.55f },
};

// Name i gets combo id i + 1, so the ids run 1 to 5, and the selected id is the value written to
// refresh_rate.
const char* const refresh_names[] = { "1_ultra fast", "2_fast", "3_medium", "4_slow", "5_very_slow" };
}

// store is taken from getSoundStore() before the body runs, because the toggle and combo setup
// below already read its bytes.
ABOUT::ABOUT()
    : store (getSoundStore())
{
    close_button.onClick = [this] { setVisible (false); };
    store_button.onClick = [this]
    {
        // Until the editor hands over record the store button does nothing.
        if (record != nullptr)
        {
            // The box belongs to the editor (this panel when it has none) and goes with it.
            juce::Component* owner = findParentComponentOfClass<juce::AudioProcessorEditor>();
            showSaveResult (record->saveDefaultPreset(), owner != nullptr ? owner : this);
        }
    };
    // The update check is the editor's; while on_check_updates is unset a click is ignored.
    update_button.onClick = [this]
    {
        if (on_check_updates)
            on_check_updates (*this);
    };

    for (int i = 0; i < OPTION_COUNT; ++i)
    {
        auto& toggle = options[i];
        toggle.setButtonText (option_rows[i].caption);
        toggle.setHelpText (option_rows[i].help);
        // dontSendNotification keeps the load from running onClick, which would write the same
        // byte back and could copy the host track names.
        toggle.setToggleState (relaxedLoad (optionByte (i)) != 0, juce::dontSendNotification);
        toggle.onClick = [this, i]
        {
            relaxedStore (optionByte (i), options[i].getToggleState() ? 1 : 0);   // audio threads read these
            // Only switching "use daw txt" on copies the host names at once; switching it off
            // leaves each position's current name.
            if (i == USE_DAW_TEXT && optionByte (i) != 0)
                copyHostTrackNames (*store);
        };
    }

    for (int id = 1; id <= 5; ++id)
        refresh_box.addItem (refresh_names[id - 1], id);
    // The stored rate is clamped into RANGE_REFRESH_RATE before it chooses the item, and again on
    // the way back in onChange.
    refresh_box.setSelectedId (clampToRange ((int64_t) store->refresh_rate, RANGE_REFRESH_RATE), juce::dontSendNotification);
    refresh_box.onChange = [this]
    {
        // getSelectedId gives 0 when no item is selected, and that case leaves refresh_rate as it
        // is.
        if (const int id = refresh_box.getSelectedId())
            store->refresh_rate = clampToRange ((int64_t) id, RANGE_REFRESH_RATE);
    };

    addAndMakeVisible (close_button);
    addAndMakeVisible (store_button);
    addAndMakeVisible (refresh_box);
    // All six toggles end up visible: antialiasing here, the rest from KEEP_MONITORING on in the
    // loop below.
    addAndMakeVisible (options[ANTIALIASING]);
    addAndMakeVisible (update_button);
    for (int i = KEEP_MONITORING; i < OPTION_COUNT; ++i)
        addAndMakeVisible (options[i]);

    update_button.setHelpText ("Online checks if new version exists, and show changeLogs.");
    store_button.setHelpText ("Store all settings as a default preset that will be reloaded by new instances.");
    refresh_box.setHelpText ("How fast will the re-drawing occur. 1) = full screen refresh rate, 2= half ect..");

    // Wanting keyboard focus lets visibilityChanged take it each time the panel is shown.
    setWantsKeyboardFocus (true);
    // With nested events on, mouseMove also arrives while the pointer is over any child, so the
    // help message follows the pointer from widget to widget.
    addMouseListener (this, true);
}

ABOUT::~ABOUT()
{
    // Undoes the listener the constructor added to this panel.
    removeMouseListener (this);
}

// FORCED_ALL_PAINT and any value outside the enum both reach the default case, so every call
// returns some store byte.
uint8_t& ABOUT::optionByte (int option) const
{
    switch (option)
    {
        case ANTIALIASING:        return store->antialiasing;
        case KEEP_MONITORING:     return store->keep_monitoring;
        case USE_DAW_TEXT:        return store->use_daw_text;
        case OPTIMIZE_FAST_SYNCS: return store->optimize_fast_syncs;
        case SECURE_SUMMING:      return store->secure_summing;
        default:                  return store->forced_all_paint;
    }
}

// A position is renamed only when it is in use, flagged to take the host's name and holds a
// non-empty host name; the change flag and the toolbar request are set whether or not any name
// changed.
void ABOUT::copyHostTrackNames (TSOUND_STORE& s)
{
    for (auto& slot : s.slots)
        if (slot.in_use != 0 && slot.track_name_from_host != 0 && slot.track_name.isNotEmpty())
            slot.name = slot.track_name;
    s.instances_changed.raise();
    relaxedStore (s.refresh_toolbar, 1);
}

void ABOUT::mouseMove (const juce::MouseEvent& e)
{
    // Moves over a child come in the child's coordinates; converting to the panel's lets
    // getComponentAt find the widget.
    const auto p = e.getEventRelativeTo (this).getPosition();
    auto* under = getComponentAt (p);
    // The help message goes out only when the widget under the pointer changes; outside every
    // component an empty text clears it.
    if (under != last_hovered)
    {
        last_hovered = under;
        if (record != nullptr)
            record->message (under != nullptr ? under->getHelpText() : juce::String(), 0);
    }

    // Over the combo box the pointer is over one of its own children, which have no help.
    const int rowLeft = juce::jmin (getWidth(), (int) (0.4f * (float) getWidth()));
    // rowLeft is 0.4 of the width, the left edge of text_area (width 500 gives 200); inside the
    // combo box's band right of it the combo's help is sent on every move.
    if (p.x >= rowLeft && p.y >= refresh_box.getY() && p.y <= refresh_box.getBottom() && record != nullptr)
        record->message (refresh_box.getHelpText(), 0);
}

void ABOUT::visibilityChanged()
{
    if (! isVisible())
        return;

    // Another instance's restore or panel may have changed the options since the last showing.
    refresh_box.setSelectedId (clampToRange ((int64_t) store->refresh_rate, RANGE_REFRESH_RATE), juce::dontSendNotification);
    // USE_DAW_TEXT is left to the build check below, which decides between loading its byte and
    // dimming it.
    for (int i = 0; i < OPTION_COUNT; ++i)
        if (i != USE_DAW_TEXT)
            options[i].setToggleState (relaxedLoad (optionByte (i)) != 0, juce::dontSendNotification);

    // The VST 2 build never receives track names: the toggle is dimmed there, still clickable.
    if (store->is_vst3)
        options[USE_DAW_TEXT].setToggleState (store->use_daw_text != 0, juce::dontSendNotification);
    else
        options[USE_DAW_TEXT].setAlpha (0.5f);

    grabKeyboardFocus();
}

void ABOUT::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();
    // Each font size below is multiplied by the look's scale, so the text grows with the editor.
    const float scale = storeLook (*store).scale;

    g.fillAll (juce::Colour (0xdd303030));
    g.setColour (juce::Colour (0xff808080));
    g.drawRect (getLocalBounds(), 1);

    g.setFont (juce::Font ("arial", 16.0f * scale, juce::Font::italic));
    // The label's box takes its size from text_area, which only resized sets.
    g.drawText ("refresh rate:", (int) (0.7f * (float) width), (int) (0.05f * (float) height),
                text_area.getWidth(), text_area.getHeight(), juce::Justification::topLeft, true);

    g.setFont (juce::Font ("arial", 12.0f * scale, juce::Font::italic));
    g.drawMultiLineText ("VST Plug In Interface Technology by Steinberg Media Technologies GmbH.",
                         5, height - 20, (int) (0.5f * (float) width), juce::Justification::left);

    g.setFont (juce::Font ("arial", 24.0f * scale, juce::Font::bold | juce::Font::italic));
    g.drawMultiLineText ("Trelvik Pro", 10, 25, (int) (0.5f * (float) width), juce::Justification::left);
}

void ABOUT::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // left is whole pixels; text_area starts there and fills the rest of the width, from 0.05 to
    // 0.85 of the height.
    const int left = (int) (0.4f * (float) width);
    text_area = { left, (int) (0.05f * (float) height), width - left, (int) (0.8f * (float) height) };
    size_area = { 0, 0, width, height };
    size_width = width;
    size_height = height;

    // The right column starts at about 0.6 of the width, from the whole pixels of 0.4.
    const float xr = width > 0 ? (float) left / (float) width + 0.2f : 0.6f;

    // Relative bounds are fractions of the parent's size, so every widget moves with the panel.
    close_button.setBoundsRelative (0.85f, 0.87f, 0.13f, 0.10f);
    store_button.setBoundsRelative (0.85f, 0.75f, 0.13f, 0.10f);
    update_button.setBoundsRelative (0.025f, 0.70f, 0.25f, 0.12f);
    // xr keeps the combo and toggles 0.2 of the width right of text_area's left edge; width 503
    // gives left 201 and xr 0.5996, and a zero width falls back to 0.6 instead of dividing by
    // zero.
    refresh_box.setBoundsRelative (xr, 0.10f, 0.35f, 0.10f);
    for (int i = 0; i < OPTION_COUNT; ++i)
        options[i].setBoundsRelative (xr, option_rows[i].y, 0.35f, 0.10f);
}
