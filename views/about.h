// The settings-and-about panel the toolbar's "about" cell shows over the scope: the
// process-wide options that have no settings menu (antialiasing, monitoring while the host
// is stopped, track names from the host, fast-sync optimisation, secure summing, forced full
// repaint, the refresh-rate divider), "store" (the default preset), "check for updates"
// and the product title. The options are store bytes: a click changes them for every
// instance of the process, and the widgets read them again each time the panel is shown.
//
// Message thread only. The scope creates it hidden (id "about"); the editor hands it the
// record and the update check its button runs (on_check_updates, which lives with the
// editor). The audio threads read keep_monitoring and secure_summing every block.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

struct TSOUND_STORE;
struct DATA_MANAGER;

class ABOUT : public juce::Component
{
public:
    ABOUT();
    ~ABOUT() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The option toggles, in the order of their rows.
    enum { ANTIALIASING, KEEP_MONITORING, USE_DAW_TEXT, OPTIMIZE_FAST_SYNCS, SECURE_SUMMING, FORCED_ALL_PAINT,
           OPTION_COUNT };

    // The store byte behind an option toggle.
    uint8_t& optionByte (int option) const;

    // "use daw txt (vst3)" switched on: every position in use takes the name its host
    // track delivered. A position whose host sent no name keeps the name it has.
    static void copyHostTrackNames (TSOUND_STORE& store);

    TSOUND_STORE* store = nullptr;
    DATA_MANAGER* record = nullptr;
    std::function<void (juce::Component& anchor)> on_check_updates;   // "check for updates"; not called while unset
    juce::Rectangle<int> text_area;
    juce::TextButton close_button { "close" };
    juce::TextButton update_button { "check for updates" };
    juce::TextButton store_button { "store" };
    juce::ToggleButton options[OPTION_COUNT];
    juce::ComboBox refresh_box;
    juce::Component* last_hovered = nullptr;
    juce::Rectangle<int> size_area;
    int size_width = 0;
    int size_height = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABOUT)
};
