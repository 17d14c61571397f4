/*
 * Shared behaviour of every settings-menu row: font, hover state, help callback, change callback,
 * pointer confinement and the drawing of a captioned box. The two global flags are defined here
 * and are read and written by the widget files and by the pages. Derived widgets set area in
 * resized, and both box and paintButtonBox work from that area.
 */
#include "widgets/kiv_item_base.h"

uint8_t settings_menu_open = 0;
uint8_t menu_button_pressed = 0;

namespace
{
// "arial" at 0.9 times the popup-menu font of the look-and-feel in force at construction
// (a new widget has no parent yet, so that is the default one).
juce::Font widgetFont()
{
    const auto height = juce::LookAndFeel::getDefaultLookAndFeel().getPopupMenuFont().getHeight();
    return juce::Font ("arial", 0.9f * height, juce::Font::plain);
}
}

kiv_item_base::kiv_item_base (juce::String text, std::function<void()> onChange)
    : caption (std::move (text)), on_change (std::move (onChange)), font (widgetFont())
{
}

kiv_item_base::~kiv_item_base() = default;

void kiv_item_base::setHelp (std::function<void (const juce::String&, int)> help, const juce::String& text)
{
    on_help = std::move (help);
    help_text = text;
}

void kiv_item_base::getIdealSize (int& idealWidth, int& idealHeight)
{
    // Fixed size requested by the popup menu for every row, whatever the caption.
    idealWidth = 100;
    idealHeight = 30;
}

void kiv_item_base::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    // The help line goes out on each enter, with 0 as its second argument.
    if (on_help)
        on_help (help_text, 0);
}

void kiv_item_base::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
}

void kiv_item_base::fireChange()
{
    if (on_change)
        on_change();
}

void kiv_item_base::confinePointer (const juce::MouseEvent& e)
{
    if (settings_menu_open == 0 || ! isShowing())
        return;

    const auto bounds = getScreenBounds();
    auto p = e.source.getScreenPosition();
    const auto desktopScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    // The pointer position is divided by the desktop's global scale, so it is compared in the same
    // units as getScreenBounds; a zero or negative scale is ignored.
    if (desktopScale != 1.0f && desktopScale > 0.0f)
        p = p / desktopScale;

    const auto left = (float) bounds.getX(), right = (float) bounds.getRight();
    const auto top = (float) bounds.getY(), bottom = (float) bounds.getBottom();
    if (p.x >= left && p.x <= right && p.y >= top && p.y <= bottom)
        return;

    // A copy, because the event's source is const. The clamped point moves the pointer onto the
    // nearest edge: with bounds 100..300 in x, a pointer at x 320 is set to x 300.
    auto source = e.source;
    source.setScreenPosition ({ juce::jlimit (left, right, p.x), juce::jlimit (top, bottom, p.y) });
}

juce::Rectangle<int> kiv_item_base::box() const
{
    return { area.getX() + 8, area.getY() + 2, std::max (0, area.getWidth() - 16), std::max (0, area.getHeight() - 4) };
}

void kiv_item_base::paintButtonBox (juce::Graphics& g, juce::Colour textColour)
{
    if (hovered)
    {
        g.setColour (juce::Colour (kiv_colours::hover_shade));
        g.fillRect (area);
    }
    const auto b = box();
    g.setColour (juce::Colour (kiv_colours::box_fill));
    g.fillRect (b);
    g.setColour (juce::Colour (kiv_colours::outline));
    g.drawRect (b, 1);
    g.setColour (textColour);
    g.setFont (font);
    g.drawText (caption, b, juce::Justification::centred, true);
}
