// The skin editor panel: construction, layout, painting, the swatch list and its menu, the
// templates, "cancel" and the skin file choosers.
#include "views/color_selector.h"

#include "engine/data_manager.h"
#include "engine/default_files.h"
#include "engine/sound_store.h"
#include "widgets/modal_dialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Combo ids: 1 is "0_user", template type t has id t + 1, and 5 is "4_dft", the default skin
    // file.
    constexpr int TEMPLATE_USER = 1;
    constexpr int TEMPLATE_DEFAULT_FILE = 5;
    constexpr const char* SKIN_PATTERN = "*.skin";

    // The RGB of colour with the alpha of alphaSource: 0x80112233 with 0xFF000000 gives
    // 0xFF112233.
    uint32_t withAlphaOf (uint32_t colour, uint32_t alphaSource) noexcept
    {
        return (colour & 0x00FFFFFFu) | (alphaSource & 0xFF000000u);
    }

    // The child of panel that holds c (c itself when it is one), or the panel.
    juce::Component* directChildHolding (juce::Component& panel, juce::Component* c)
    {
        // Climbs from c until its parent is the panel; a null c, or one outside the panel, runs to
        // null and the panel is returned.
        while (c != nullptr && c != &panel && c->getParentComponent() != &panel)
            c = c->getParentComponent();
        return c != nullptr ? c : &panel;
    }
}

COLOR_SELECTOR::COLOR_SELECTOR()
    : store (getSoundStore())
{
    setSize (600, 400);

    close_button.onClick = [this] { setVisible (false); };
    cancel_button.onClick = [this] { cancelEdit(); };
    load_button.onClick = [this] { loadSkinFile(); };
    save_button.onClick = [this] { saveSkinFile(); };
    default_button.onClick = [this]
    {
        if (record != nullptr)
        {
            // The box belongs to the editor (this panel when it has none) and goes with it.
            juce::Component* owner = findParentComponentOfClass<juce::AudioProcessorEditor>();
            showSaveResult (record->saveDefaultSkin(), owner != nullptr ? owner : this);
        }
    };
    for (auto* button : { &close_button, &cancel_button, &load_button, &save_button, &default_button })
        addAndMakeVisible (button);

    addAndMakeVisible (colour_picker);
    alpha_slider.setRange (0.0, 1.0, 0.01);
    alpha_slider.setTextValueSuffix (" alpha");
    alpha_slider.onValueChange = [this] { applyColour(); };
    stroke_slider.setRange (SKIN_STROKE_WIDTH_MIN, SKIN_STROKE_WIDTH_MAX, 0.1);
    stroke_slider.setTextValueSuffix (" stroke");
    stroke_slider.setValue (SKIN_STROKE_WIDTH_DEFAULT, juce::dontSendNotification);
    stroke_slider.onValueChange = [this]
    {
        store->skin_main.stroke_width = (float) stroke_slider.getValue();
        repaint();
        // Any stroke change marks the skin as user-made; templateChanged ignores that id, so
        // nothing is reloaded.
        template_combo.setSelectedId (TEMPLATE_USER, juce::sendNotification);
    };
    text_slider.setRange (SKIN_TEXT_SCALE_MIN, SKIN_TEXT_SCALE_MAX, 0.01);
    text_slider.setTextValueSuffix (" txt");
    text_slider.onValueChange = [this]
    {
        store->skin_main.text_scale = (float) text_slider.getValue();
        // A one-pixel nudge of the window makes the editor lay itself out with the new size.
        auto* top = getTopLevelComponent();
        if (top != nullptr && top != this)
        {
            // +1 and -1 alternately, process-wide (TSOUND_STORE::text_nudge_grows).
            const int step = store->text_nudge_grows != 0 ? 1 : -1;
            // The window grows and shrinks by one pixel in turn, so nudges never add up: with the
            // flag at 0 an 800 by 600 window becomes 799 by 599 and the flag becomes 1, and the
            // next nudge goes back to 800 by 600.
            store->text_nudge_grows = store->text_nudge_grows != 0 ? 0 : 1;
            top->setBounds (top->getBounds().withSize (top->getWidth() + step, top->getHeight() + step));
        }
    };
    for (auto* slider : { &alpha_slider, &stroke_slider, &text_slider })
    {
        addAndMakeVisible (slider);
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x80202020));
        slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFFBBBBBB));
    }
    colour_picker.addChangeListener (this);

    template_combo.addItem ("0_user", 1);
    // Template types 1 to SKIN_TEMPLATE_COUNT take ids 2 upward; templateChanged loads type id -
    // 1.
    for (int type = 1; type <= SKIN_TEMPLATE_COUNT; ++type)
        template_combo.addItem (skinTemplateName (type), type + 1);
    template_combo.addItem ("4_dft", TEMPLATE_DEFAULT_FILE);
    template_combo.onChange = [this] { templateChanged(); };
    addAndMakeVisible (template_combo);

    default_button.setHelpText ("Save current settings to be used as default on new instances.");
    cancel_button.setHelpText ("Cancels and revert to previous settings.");
    close_button.setHelpText ("Close and apply settings.");
    load_button.setHelpText ("Load settings from a custom skin file.");
    save_button.setHelpText ("Save settings to custom skin file to disk.");
    template_combo.setHelpText ("Load a template skin.");
    stroke_slider.setHelpText ("Sets global wavforms stroke width.");
    alpha_slider.setHelpText ("Sets current color alpha/opacity.");
    text_slider.setHelpText ("Sets values text size multiplier.");
    colour_picker.setHelpText ("Sets current color hue, saturation and luminosity.");

    // The panel's own events arrive through its overrides; its children's (nested ones
    // included) through these listeners, in the child's coordinates.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);
}

COLOR_SELECTOR::~COLOR_SELECTOR()
{
    // Undoes the listeners the constructor added, on the same children.
    colour_picker.removeChangeListener (this);
    for (auto* child : getChildren())
        child->removeMouseListener (this);
}

//==============================================================================
int COLOR_SELECTOR::colourIdOf (int swatch) const
{
    // Swatch ids depend on the current group, so the same swatch shows another group's colour
    // after the group changes.
    return skinSwatchColourId (store->skin_main, swatch, store->currentGroup());
}

juce::String COLOR_SELECTOR::rowText (int swatch) const
{
    const auto& name = skinSwatchName (swatch);
    // Only the last 2 * GROUP_SIZE swatches belong to a group, and only those rows get the group
    // prefix.
    if (swatch < SKIN_SWATCH_COUNT - 2 * GROUP_SIZE)
        return name;
    return " Gr " + juce::String (store->currentGroup()) + " |" + name;
}

juce::String COLOR_SELECTOR::warningText() const
{
    // The VST3 host-colour case is checked first, so with both on only its warning shows; with
    // neither the text is empty and paint shows no bar.
    if (store->is_vst3 != 0 && store->use_daw_colours != 0)
        return "! Use daw color overrides sound colors";
    if (store->use_gradient != 0)
        return "! Gradient mode overrides sound colors";
    return {};
}

uint32_t COLOR_SELECTOR::clipboardColour() const noexcept
{
    return store->colour_clipboard;
}

void COLOR_SELECTOR::showColourOf (int colourId)
{
    // dontSendNotification on both keeps showing a colour from running applyColour and writing it
    // back.
    const auto colour = store->skin_main.getColour (colourId);
    alpha_slider.setValue (colour.getAlpha() / 255.0, juce::dontSendNotification);
    colour_picker.setCurrentColour (colour, juce::dontSendNotification);
}

void COLOR_SELECTOR::skinEdited()
{
    // Every edit runs this: listeners hear of it, the swatches repaint and the template combo
    // moves to "0_user".
    if (on_skin_changed)
        on_skin_changed();
    repaint();
    template_combo.setSelectedId (TEMPLATE_USER, juce::sendNotification);
}

void COLOR_SELECTOR::report (const juce::String& text) const
{
    // Level 1 messages; an empty text sends nothing.
    if (record != nullptr && text.isNotEmpty())
        record->message (text, 1);
}

//==============================================================================
void COLOR_SELECTOR::visibilityChanged()
{
    // Each showing takes a new backup into skin_undo, so "cancel" returns to the skin as it was
    // when the panel was last shown.
    if (! isVisible())
        return;

    // The backup for "cancel".
    store->skin_undo = store->skin_main;

    // Preselect the colour of what the view shows: the sum, or the one position shown.
    const auto& skin = store->skin_main;
    const auto& view = store->view;
    int tableId = -1;
    int readId = -1;
    // In the sum view the table and the skin use the same id.
    if (view.is_sum != 0)
    {
        tableId = readId = skin.sum_colour_id;
    }
    else if (view.is_sound != 0)
    {
        // The position is clamped into 0 to GROUP_SIZE - 1; the swatch table is searched with
        // group 0 ids, while the colour shown comes from the current group, 2 * GROUP_SIZE ids
        // further for each group.
        const int position = juce::jlimit (0, GROUP_SIZE - 1, (int) view.selected_position);
        tableId = soundStrokeColourId (skin.first_sound_colour_id, position);
        readId = tableId + 2 * GROUP_SIZE * store->currentGroup();
    }
    else
    {
        // Views other than the sum and a sound keep the current selection and only reload the text
        // scale; the async change then writes text_scale and nudges the window.
        text_slider.setValue (skin.text_scale, juce::sendNotificationAsync);
        return;
    }

    showColourOf (readId);
    // If no swatch has the id, the first swatch is selected.
    selected = 0;
    for (int i = 0; i < SKIN_SWATCH_COUNT; ++i)
        if (skinSwatchColourId (skin, i, 0) == tableId)
        {
            selected = i;
            break;
        }

    repaint();
    text_slider.setValue (skin.text_scale, juce::sendNotificationAsync);
}

void COLOR_SELECTOR::mouseMove (const juce::MouseEvent& e)
{
    // Events from nested children are brought to the panel's child that holds them, so moving
    // within one child sends its help only once.
    auto* hovered = directChildHolding (*this, e.originalComponent);
    if (hovered == last_hovered.getComponent())
        return;
    last_hovered = hovered;
    if (record != nullptr)
        record->message (hovered->getHelpText(), 0);
}

void COLOR_SELECTOR::mouseDown (const juce::MouseEvent& e)
{
    // A child's event comes in the child's coordinates.
    const auto p = e.getEventRelativeTo (this).getPosition();
    // Clicks outside the swatch list leave the selection as it is.
    if (! swatch_area.contains (p))
        return;

    int hit = -1;
    for (int i = 0; i < SKIN_SWATCH_COUNT; ++i)
        if (swatches[i].bounds.contains (p))
        {
            hit = i;
            break;
        }
    // A click inside the list but between swatches clears the selection.
    if (hit < 0)
    {
        selected = -1;
        repaint();
        return;
    }

    selected = hit;
    // Any click on a swatch selects it and loads its colour into the picker and the alpha slider,
    // before the menu opens.
    showColourOf (colourIdOf (hit));

    if (e.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        menu.addItem (MENU_COPY, "copy");
        menu.addItem (MENU_PASTE, "paste");
        menu.addItem (MENU_STROKES_TO_FILL, "all stokes to fill");
        menu.addItem (MENU_STROKES_TO_FILL_KEEP_ALPHA, "all stokes to fill-no alpha");
        menu.addItem (MENU_FILL_TO_STROKES, "all fill to stroke");
        menu.addItem (MENU_STROKE_ALPHA, "all stroke this alpha");
        menu.addItem (MENU_FILL_ALPHA, "all fill this alpha");
        // The menu answers later; the safe pointer skips the choice if the panel is gone by then,
        // and hit fixes the swatch the menu was opened on.
        menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                            [safe = juce::Component::SafePointer<COLOR_SELECTOR> (this), hit] (int item)
                            {
                                if (safe != nullptr)
                                    safe->applyMenuItem (item, hit);
                            });
    }
    repaint();
}

void COLOR_SELECTOR::applyMenuItem (int item, int swatch)
{
    const int id = colourIdOf (swatch);
    // A swatch with no colour id, or an item outside MENU_COPY to MENU_FILL_ALPHA, changes
    // nothing.
    if (id < 0 || item < MENU_COPY || item > MENU_FILL_ALPHA)
        return;

    auto& skin = store->skin_main;
    const uint32_t clicked = skin.getColor (id);
    // Copy only fills the clipboard; the skin is unchanged, so skinEdited is not run.
    if (item == MENU_COPY)
    {
        store->colour_clipboard = clicked;
        return;
    }
    if (item == MENU_PASTE)
    {
        // Paste writes the clipboard value whole, alpha included.
        skin.setColor (id, store->colour_clipboard);
        showColourOf (id);
    }
    else
    {
        // Strokes and fills of the 16 positions of the current group.
        const int first = soundStrokeColourId (skin.first_sound_colour_id, GROUP_SIZE * store->currentGroup());
        // Each position has its stroke id and, right after it, its fill id, starting at the stroke
        // of the group's first position.
        for (int k = 0; k < GROUP_SIZE; ++k)
        {
            const int strokeId = first + 2 * k;
            const int fillId = strokeId + 1;
            const uint32_t stroke = skin.getColor (strokeId);
            const uint32_t fill = skin.getColor (fillId);
            switch (item)
            {
                case MENU_STROKES_TO_FILL:            skin.setColor (fillId, stroke); break;
                // Keeps the fill's alpha: stroke 0xFF112233 over fill 0x40AABBCC gives fill
                // 0x40112233.
                case MENU_STROKES_TO_FILL_KEEP_ALPHA: skin.setColor (fillId, withAlphaOf (stroke, fill)); break;
                case MENU_FILL_TO_STROKES:            skin.setColor (strokeId, fill); break;
                // The alpha comes from the colour the menu was opened on.
                case MENU_STROKE_ALPHA:               skin.setColor (strokeId, withAlphaOf (stroke, clicked)); break;
                case MENU_FILL_ALPHA:                 skin.setColor (fillId, withAlphaOf (fill, clicked)); break;
                default: break;
            }
        }
    }
    skinEdited();
}

void COLOR_SELECTOR::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the picker is listened to; other broadcasters are ignored.
    if (source == &colour_picker)
        applyColour();
}

void COLOR_SELECTOR::applyColour()
{
    const int id = colourIdOf (selected);
    // With no swatch selected, or one without a colour id, picker and slider changes write
    // nothing.
    if (id < 0)
        return;

    // The picker has no alpha channel: its colour is opaque, the slider gives the alpha.
    const int alpha = juce::jlimit (0, 255, juce::roundToInt (alpha_slider.getValue() * 255.0));
    // The slider's 0 to 1 becomes 0 to 255: 0.5 gives 127.5, which rounds to 128.
    const auto colour = colour_picker.getCurrentColour().withAlpha ((uint8_t) alpha);
    auto& skin = store->skin_main;
    skin.setColor (id, colour.getARGB());

    // A position's original and its copies show the same colours.
    const int first = skin.first_sound_colour_id;
    // Sound colours take two ids per position from first, so (id - first) / 2 is the position:
    // first + 7 gives position 3.
    if (id >= first && id < first + 2 * SKIN_POSITION_COUNT && record != nullptr)
        record->propagateSoundColors ((id - first) / 2);

    skinEdited();
}

void COLOR_SELECTOR::templateChanged()
{
    const int type = template_combo.getSelectedId();
    // Id 0 (nothing selected) and "0_user" load nothing; the user id is what skinEdited and the
    // stroke slider set.
    if (type <= TEMPLATE_USER)
        return;

    if (type == TEMPLATE_DEFAULT_FILE)
    {
        // Without record the default file is not read, but the stroke slider and listeners below
        // still run.
        if (record != nullptr)
            record->loadDefaultSkin();
    }
    else
    {
        // Audio blocks read the strokes (the spectrogram tint): they skip while it changes.
        THANDOVER_REBUILD loading (store->record_access);
        // The hand-over is held to the end of this block, for the whole template load.
        store->skin_main.loadTemplate (type - 1);
    }

    // Async, so the slider shows the loaded stroke width after this handler has returned.
    stroke_slider.setValue (store->skin_main.stroke_width, juce::sendNotificationAsync);
    if (on_skin_changed)
        on_skin_changed();
    repaint();
}

// The hand-over is held only for the copy; listeners then redraw with the old skin, and hiding
// skips visibilityChanged's backup because it returns when hidden.
void COLOR_SELECTOR::cancelEdit()
{
    // A raw copy into the live skin: on the message thread, so never while a frame paints,
    // and through the hand-over, so never while an audio block reads the strokes.
    JUCE_ASSERT_MESSAGE_THREAD
    {
        THANDOVER_REBUILD restoring (store->record_access);
        store->skin_main = store->skin_undo;
    }
    if (on_skin_changed)
        on_skin_changed();
    setVisible (false);
}

//==============================================================================
// Skin files are the user's own: the choosers open in the home (profile) folder.
static juce::File skinChooserFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

void COLOR_SELECTOR::loadSkinFile()
{
    // The chooser is a member so it lives while the dialog is open; a new one replaces the last.
    chooser = std::make_unique<juce::FileChooser> ("Load Skin from file:", skinChooserFolder(), SKIN_PATTERN, true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe = juce::Component::SafePointer<COLOR_SELECTOR> (this)] (const juce::FileChooser& c)
                          {
                              const auto file = c.getResult();
                              // A cancelled dialog gives an empty File, and a panel gone by then
                              // is skipped.
                              if (safe != nullptr && file != juce::File())
                                  safe->loadSkinFrom (file);
                          });
}

void COLOR_SELECTOR::saveSkinFile()
{
    // The version is stamped into the live skin before the file is chosen, so it is written with
    // it.
    store->skin_main.version = VERSION_NUMBER;
    chooser = std::make_unique<juce::FileChooser> ("Write Skin to file:", skinChooserFolder(), SKIN_PATTERN, true);
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [safe = juce::Component::SafePointer<COLOR_SELECTOR> (this)] (const juce::FileChooser& c)
                          {
                              const auto file = c.getResult();
                              if (safe != nullptr && file != juce::File())
                                  safe->saveSkinTo (file);
                          });
}

void COLOR_SELECTOR::loadSkinFrom (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (record == nullptr)
        return;

    // The result text is reported whether or not reading worked; only a read skin updates the
    // slider and listeners.
    const auto result = readSkinFile (*record, file);
    report (result.text);
    if (! result.read)
        return;

    stroke_slider.setValue (store->skin_main.stroke_width, juce::sendNotificationAsync);
    if (on_skin_changed)
        on_skin_changed();
    repaint();
}

void COLOR_SELECTOR::saveSkinTo (const juce::File& file)
{
    report (writeSkinFile (store->skin_main, file).text);
}

//==============================================================================
void COLOR_SELECTOR::resized()
{
    width = getWidth();
    height = getHeight();
    local_bounds = getLocalBounds();
    // h is at least 1 so the fractions below never divide by zero.
    const float h = (float) juce::jmax (1, height);

    // Bounds as fractions of the panel, like the framework's relative bounds, but of this
    // panel's size whether or not it has a parent yet.
    const auto place = [this] (juce::Component& c, float x, float y, float w, float h)
    {
        // Fractions times the panel size, rounded: x 0.45 on a 600-pixel panel gives 270.
        c.setBounds ((juce::Rectangle<float> (x, y, w, h) * juce::Point<float> ((float) width, (float) height)).toNearestInt());
    };

    place (colour_picker, 0.0f, 0.0f, 0.45f, 0.5f);
    // The picker is at most 300 pixels tall, and the sliders sit under it at a, 1.125a and 1.25a:
    // a 200 on a 400-pixel panel puts them at 200, 225 and 250.
    if (colour_picker.getHeight() > 300)
        colour_picker.setSize (colour_picker.getWidth(), 300);
    const float a = (float) colour_picker.getHeight();

    place (alpha_slider, 0.01f, a / h, 0.4f, 0.05f);
    place (stroke_slider, 0.01f, 1.125f * a / h, 0.4f, 0.05f);
    place (text_slider, 0.01f, 1.25f * a / h, 0.4f, 0.05f);

    // Rows are 0.1 of the height up to 400 pixels, then stay at 40 pixels: an 800-pixel panel
    // gives 0.05 of its height.
    const float rowHeight = 0.1f * juce::jmin (400.0f / h, 1.0f);
    place (template_combo, 0.01f, 0.78f, 0.2f, rowHeight);
    place (cancel_button, 0.32f, 0.78f, 0.12f, rowHeight);
    place (load_button, 0.01f, 0.9f, 0.1f, rowHeight);
    place (save_button, 0.11f, 0.9f, 0.1f, rowHeight);
    place (default_button, 0.215f, 0.9f, 0.1f, rowHeight);
    place (close_button, 0.32f, 0.9f, 0.12f, rowHeight);

    // The swatch list fills the right 0.55 of the width and at most 900 pixels of height.
    swatch_area = { (int) (0.45f * (float) width), 0, (int) (0.55f * (float) width), juce::jmin (height, 900) };
    const int rows = SKIN_SWATCH_COUNT / 2;
    const float r = (float) swatch_area.getHeight() / (float) rows;
    const float c = (float) swatch_area.getWidth() / 2.0f;
    for (int i = 0; i < SKIN_SWATCH_COUNT; ++i)
    {
        auto& s = swatches[i];
        // Swatches fill the left column top to bottom, then the right: swatch i is in column i /
        // rows, row i % rows.
        s.bounds = { (int) ((float) swatch_area.getX() + (float) (i / rows) * c), (int) ((float) (i % rows) * r),
                     (int) c, (int) r };
        // The colour sample is 28 pixels wide at the swatch's right edge, 2 pixels in from each
        // side.
        s.sample = { s.bounds.getRight() - 30, s.bounds.getY() + 2, 28, juce::jmax (0, s.bounds.getHeight() - 4) };
        s.name = skinSwatchName (i);
    }

    colour_picker.setColour (juce::ColourSelector::backgroundColourId, juce::Colour (0x80303030));
}

void COLOR_SELECTOR::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80202020));
    g.setColour (juce::Colour (0xAA303030));
    g.fillRect (swatch_area);

    const auto& skin = store->skin_main;
    const float rowHeight = (float) swatch_area.getHeight() / (float) (SKIN_SWATCH_COUNT / 2);
    // The text follows the row height but never goes under 14.
    g.setFont (juce::jmax (14.0f, rowHeight));
    for (int i = 0; i < SKIN_SWATCH_COUNT; ++i)
    {
        const auto& s = swatches[i];
        g.setColour (juce::Colour (0xFFAAAAAA));
        g.drawText (rowText (i), s.bounds, juce::Justification::centredLeft, true);
        g.setColour (skin.getColour (colourIdOf (i)));
        g.fillRect (s.sample);
    }

    // A selection of -1 draws no outline.
    if (juce::isPositiveAndBelow (selected, SKIN_SWATCH_COUNT))
    {
        g.setColour (juce::Colour (0xAAAAAAAA));
        g.drawRect (swatches[selected].bounds, 1);
    }

    const auto warning = warningText();
    if (warning.isNotEmpty())
    {
        // The warning uses the bottom 14 pixels, over whatever is drawn there.
        const auto bar = getLocalBounds().removeFromBottom (14);
        g.setColour (juce::Colour (0x80000000));
        g.fillRect (bar);
        g.setColour (skin.getColour (COLOUR_WARNINGS));
        g.drawText (warning, bar, juce::Justification::bottomRight, true);
    }
}
