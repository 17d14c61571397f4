// The base of the popup-menu widgets: one row of a settings page, bound by pointer to one
// setting, which it writes itself the moment the user acts and then reports through the
// page's callback. Holds the caption, the help line sent on mouse enter, the drawing area,
// the hover flag and the font, and keeps the pointer inside the widget during drags while a
// settings menu is open.
//
// Message thread only: built by a page builder, destroyed once the page's menu has closed.
// The values written are read by audio threads without locks (docs/threads.md); a widget
// whose bound value is part of an analyser configuration is given a write guard, so the
// write itself happens inside a THANDOVER_REBUILD.
#pragma once

#include "engine/handover.h"
#include "engine/relaxed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

// Set by each settings page when it opens; cleared by a list or grid widget that closes all
// menus. The widgets confine the pointer while it is set.
extern uint8_t settings_menu_open;
// The indicator byte of every kiv_button; cleared by the callbacks that use it.
extern uint8_t menu_button_pressed;

// The shared colours of the widget drawings (ARGB).
namespace kiv_colours
{
constexpr juce::uint32 grey_text = 0xD0A0A0A0;
constexpr juce::uint32 green_text = 0xD040FF00;
constexpr juce::uint32 hover_shade = 0x20000000;
constexpr juce::uint32 box_fill = 0xD0303030;
constexpr juce::uint32 dark_fill = 0xD0252525;
constexpr juce::uint32 outline = 0xD0202020;
constexpr juce::uint32 bar_fill = 0xD0404040;
constexpr juce::uint32 combo_text = 0xD0AAAAAA;
}

class kiv_item_base : public juce::PopupMenu::CustomComponent
{
public:
    kiv_item_base (juce::String caption, std::function<void()> onChange);
    ~kiv_item_base() override;

    juce::String caption;
    juce::String help_text;
    juce::Rectangle<int> area;
    bool hovered = false;
    std::function<void()> on_change;
    std::function<void (const juce::String&, int)> on_help;
    juce::Font font;
    // When set, every write of the bound value happens inside a rebuild on this hand-over.
    THANDOVER* write_guard = nullptr;

    void setHelp (std::function<void (const juce::String&, int)> help, const juce::String& text);

    // The text a page finds the widget by: the constructor's caption (for the choice
    // widgets the prefix, before the current item).
    virtual juce::String label() const { return caption; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

protected:
    // First step of every drag: while a settings menu is open, a pointer that left the
    // widget is pulled back to its edge.
    void confinePointer (const juce::MouseEvent& e);
    void fireChange();

    // Writes the bound value, inside the write guard's rebuild when there is one. Audio
    // threads read many bound settings while they run: the write is a relaxed store.
    template <typename T>
    void writeBound (T* target, T value)
    {
        if (target == nullptr)
            return;
        if (write_guard != nullptr)
        {
            THANDOVER_REBUILD rebuild (*write_guard);
            relaxedStore (*target, value);
        }
        else
            relaxedStore (*target, value);
    }

    // Reads the bound value (`fallback` without one): audio threads write some bound
    // settings too (the free-Hz value a MIDI note sets), so the read is a relaxed load.
    template <typename T>
    static T readBound (const T* target, T fallback = T()) noexcept
    {
        return target != nullptr ? relaxedLoad (*target) : fallback;
    }

    // The box of the button-like widgets: area inset 8 px left and right, 2 px top and bottom.
    juce::Rectangle<int> box() const;
    // Hover shade, filled box, outline and the caption centred in the box in `textColour`.
    void paintButtonBox (juce::Graphics& g, juce::Colour textColour);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (kiv_item_base)
};

// The sign of a wheel or drag delta: -1, 0 or 1.
inline int deltaSign (float d) noexcept
{
    return d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
}
