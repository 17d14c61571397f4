// The skin editor panel shown over the scope: edits the live skin (the 22 named colours, the
// stroke and fill of the 16 positions of the current group, the waveform stroke width and
// the text size), offers the built-in templates, copy and paste, bulk operations on the
// group's colours, skin files and the default skin, and "cancel", which restores the skin
// as it was when the panel was opened. After every change it calls on_skin_changed, through
// which the scope refreshes the toolbar and repaints the views.
//
// Message thread only. Every write into the live skin, the raw copies of "cancel" and of a
// loaded file included, runs in a message-thread handler and so between two paints (the
// OpenGL render thread paints under the message-manager lock); audio blocks read the
// position strokes, so the whole-skin writes (a template, a file, "cancel") pass the
// hand-over on record_access and single colours are stored relaxed (docs/threads.md).
// The file choosers and the right-click menu are asynchronous and reach the panel through
// a SafePointer; what they do with their result is a public operation of its own
// (loadSkinFrom, saveSkinTo, applyMenuItem), which tests call.
#pragma once

#include "engine/skin.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

struct DATA_MANAGER;
struct TSOUND_STORE;

// One row of the swatch list.
struct TSWATCH
{
    juce::Rectangle<int> bounds;   // the row
    juce::Rectangle<int> sample;   // the colour sample at the right end of the row
    juce::String name;
};

class COLOR_SELECTOR : public juce::Component,
                       public juce::ChangeListener
{
public:
    COLOR_SELECTOR();
    ~COLOR_SELECTOR() override;

    // The right-click menu's items on a swatch.
    enum TMENU_ITEM
    {
        MENU_COPY = 1, MENU_PASTE, MENU_STROKES_TO_FILL, MENU_STROKES_TO_FILL_KEEP_ALPHA,
        MENU_FILL_TO_STROKES, MENU_STROKE_ALPHA, MENU_FILL_ALPHA
    };

    std::function<void()> on_skin_changed;  // set by the scope: refresh the toolbar, repaint the views
    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;         // set by the editor through the scope; may be null
    juce::Rectangle<int> local_bounds;
    int32_t width = 0;
    int32_t height = 0;
    juce::Component::SafePointer<juce::Component> last_hovered;
    juce::Rectangle<int> swatch_area;
    int32_t selected = -1;                  // 0..53, -1 for none
    TSWATCH swatches[SKIN_SWATCH_COUNT];
    juce::ComboBox template_combo;
    juce::TextButton close_button { "close" };
    juce::TextButton load_button { "load" };
    juce::TextButton save_button { "save" };
    juce::TextButton default_button { "as dft" };
    juce::TextButton cancel_button { "cancel" };
    juce::ColourSelector colour_picker { juce::ColourSelector::showColourAtTop
                                         | juce::ColourSelector::editableColour
                                         | juce::ColourSelector::showColourspace };
    juce::Slider alpha_slider;
    juce::Slider stroke_slider;
    juce::Slider text_slider;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    // Writes the picker's colour with the alpha slider's alpha into the selected swatch.
    void applyColour();
    // Loads the template chosen in template_combo ("1_dark".."3_light", "4_dft").
    void templateChanged();
    // Restores the skin taken when the panel was opened, and hides the panel.
    void cancelEdit();
    // The choosers (start in the home folder, "*.skin"); on a chosen file they call the next two.
    void loadSkinFile();
    void saveSkinFile();
    void loadSkinFrom (const juce::File& file);
    void saveSkinTo (const juce::File& file);
    // What the right-click menu's item does with the swatch it was opened on; 0 (dismissed) nothing.
    void applyMenuItem (int item, int swatch);

    // The colour id a swatch edits, the group shift included; -1 outside 0..53.
    int colourIdOf (int swatch) const;
    // The text of a row: the name, for a position colour after " Gr ", the group and " |".
    juce::String rowText (int swatch) const;
    // The warning bar's text, empty when no bar is shown.
    juce::String warningText() const;
    // The process-wide colour of "copy" and "paste".
    uint32_t clipboardColour() const noexcept;   // one colour for every panel of the process

    // Closes a skin file chooser that is still open; what it would have answered is dropped.
    void closeChooser() { chooser.reset(); }

private:
    void showColourOf (int colourId);   // alpha slider and picker, without notification
    void skinEdited();                  // on_skin_changed, repaint, template list to "0_user"
    void report (const juce::String& text) const;

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (COLOR_SELECTOR)
};
