/*
 * Push buttons and a toggle row for the settings popup menus, each painted as a captioned box
 * through the base class's paintButtonBox. A press changes its state first (the indicator byte,
 * the click flags or the bound byte), then fires on_change, then repaints, so the callback always
 * reads the new state.
 */
#include "widgets/kiv_buttons.h"

// ---- kiv_button ---------------------------------------------------------------------------------

kiv_button::kiv_button (juce::String text, std::function<void()> onChange)
    : kiv_item_base (std::move (text), std::move (onChange))
{
}

void kiv_button::mouseDown (const juce::MouseEvent&)
{
    *pressed = 1;
    fireChange();
    repaint();
}

void kiv_button::resized()
{
    area = getLocalBounds();
}

void kiv_button::paint (juce::Graphics& g)
{
    // Green while the indicator byte is set, grey otherwise; the tick is drawn only when show_tick
    // is also on.
    const bool on = *pressed != 0;
    const auto colour = juce::Colour (on ? kiv_colours::green_text : kiv_colours::grey_text);
    paintButtonBox (g, colour);
    if (! (show_tick && on))
        return;

    const auto b = box();
    // t is about a tenth of the box width: for a box 200 px wide, 0.9 * 200 = 180 and t = 20. The
    // tick then starts 4 px in from the box's left edge and is 20 - 8 = 12 px wide.
    const int t = b.getWidth() - (int) (0.9 * b.getWidth());
    const juce::Rectangle<float> tickArea ((float) (b.getX() + t / 5), (float) b.getY(),
                                           (float) (t - 2 * (t / 5)), (float) b.getHeight());
    // A very narrow box gives t below 3 and a zero-width area, so no tick is drawn.
    if (tickArea.isEmpty())
        return;
    auto tick = getLookAndFeel().getTickShape (1.0f);
    g.setColour (colour);
    g.fillPath (tick, tick.getTransformToScaleToFit (tickArea, true));
}

// ---- kiv_button_nocb ----------------------------------------------------------------------------

kiv_button_nocb::kiv_button_nocb (juce::String text, std::function<void()> onChange)
    : kiv_item_base (std::move (text), std::move (onChange))
{
}

void kiv_button_nocb::mouseDown (const juce::MouseEvent& e)
{
    // Cleared on every press: JUCE sends the second mouseDown before mouseDoubleClick, so a double
    // click fires on_change twice, first with double_click false and then with it true.
    double_click = false;
    right_click = e.mods.isRightButtonDown();
    fireChange();
    repaint();
}

void kiv_button_nocb::mouseDoubleClick (const juce::MouseEvent&)
{
    double_click = true;
    fireChange();
    repaint();
}

void kiv_button_nocb::resized()
{
    area = getLocalBounds();
}

void kiv_button_nocb::paint (juce::Graphics& g)
{
    paintButtonBox (g, juce::Colour (kiv_colours::grey_text));
}

// ---- kiv_bool -----------------------------------------------------------------------------------

kiv_bool::kiv_bool (juce::String text, uint8_t* bound, std::function<void()> onChange)
    : kiv_item_base (std::move (text), std::move (onChange)), value (bound)
{
}

void kiv_bool::toggle()
{
    if (value == nullptr)
        return;
    // Any nonzero byte counts as on and becomes 0; 0 becomes 1.
    writeBound<uint8_t> (value, readBound (value) != 0 ? 0 : 1);
    fireChange();
    repaint();
}

void kiv_bool::mouseDown (const juce::MouseEvent&)
{
    toggle();
}

void kiv_bool::mouseDrag (const juce::MouseEvent& e)
{
    confinePointer (e);
}

void kiv_bool::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    // Every wheel notch toggles, whatever its direction.
    toggle();
}

void kiv_bool::resized()
{
    area = getLocalBounds();
}

void kiv_bool::paint (juce::Graphics& g)
{
    const bool on = readBound (value) != 0;
    paintButtonBox (g, juce::Colour (on ? kiv_colours::green_text : kiv_colours::grey_text));
}
