// The system's look-and-feel: a dark grey LookAndFeel_V4 whose "arial" fonts grow with
// the host's UI scale, with rounded, slightly transparent popup menus, shadowed section
// headers and no drawing for window frames and corner resizers.
// One object per process, held by the store; every open editor makes it the framework's
// default and the last editor to close withdraws it (TKIV_LOOK::acquireDefault / releaseDefault).
// Message thread only (and the OpenGL render thread, which paints under the message lock).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct TSOUND_STORE;

class TKIV_LOOK : public juce::LookAndFeel_V4
{
public:
    TKIV_LOOK();
    ~TKIV_LOOK() override;

    float scale = 1.0f;  // max(1, the host's UI scale), written by the editor

    // Editors call these in pairs: the first makes this the default look-and-feel, the
    // last withdraws it again, so nothing points at it when the library unloads.
    void acquireDefault();
    void releaseDefault();
    int defaultUsers() const noexcept { return default_users; }

    // "arial" maps to a metric-compatible family where Arial itself is not installed.
    static juce::String resolveTypefaceName (const juce::String& name);

    // Button
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // AlertWindow
    juce::Font getAlertWindowMessageFont() override;

    // PopupMenu
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    int getMenuWindowFlags() override;
    int getPopupMenuBorderSize() override;
    int getPopupMenuBorderSizeWithOptions (const juce::PopupMenu::Options&) override;

    // Label
    juce::Font getLabelFont (juce::Label&) override;

    // ResizableWindow
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    // Fonts
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

private:
    int default_users = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TKIV_LOOK)
};

// The store's look-and-feel (TSOUND_STORE::look_and_feel), which makeStoreLook builds as one
// of these.
TKIV_LOOK& storeLook (TSOUND_STORE& store);
