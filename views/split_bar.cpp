// The split bar between the scope and the right meters panel.
#include "views/split_bar.h"

#include "engine/data_manager.h"

void KIV_CONT::resizeStart()
{
    // Set before the callbacks so they see a drag under way; on_resize_start runs before the first
    // split update.
    resizing = 1;
    if (on_resize_start)
        on_resize_start();
    if (on_split_changed)
        on_split_changed();
}

void KIV_CONT::resizeEnd()
{
    // The last split update runs while resizing is still 1; the flag clears only after it.
    if (on_split_changed)
        on_split_changed();
    resizing = 0;
}

KIV_RESIZE::KIV_RESIZE (juce::Component* componentToResize, KIV_CONT* constrainer)
    : juce::ResizableBorderComponent (componentToResize, constrainer)
{
}

void KIV_RESIZE::paint (juce::Graphics& g)
{
    const auto strip = barStrip();
    // Taken from the mouse state at each paint.
    pressed = isMouseButtonDown (false) ? 1 : 0;
    // Pressed wins over an open side view; with neither, the strip stays transparent, and hovering
    // adds a half-alpha layer.
    const juce::uint32 fill = pressed != 0 ? 0xff606060u : (side_open != 0 ? 0xff252525u : 0x00000000u);
    g.setColour (juce::Colour (fill));
    g.fillRect (strip);
    if (hovered != 0)
    {
        g.setColour (juce::Colour (0xff606060).withAlpha ((juce::uint8) 128));
        g.fillRect (strip);
    }
}

void KIV_RESIZE::mouseMove (const juce::MouseEvent&)
{
    // Set again on every move, since the editor's mouse tracking rewrites cursor.
    setMouseCursor (cursor);
}

void KIV_RESIZE::mouseEnter (const juce::MouseEvent&)
{
    hovered = 1;
    if (record != nullptr)
        record->message ("Drag to adjust horizontal split. DbleClic: open/close side view.", 0);
    setMouseCursor (cursor);
    if (on_mouse_enter)
        on_mouse_enter();
    repaint();
}

void KIV_RESIZE::mouseExit (const juce::MouseEvent&)
{
    hovered = 0;
    // A single space replaces the help text mouseEnter left.
    if (record != nullptr)
        record->message (" ", 0);
    repaint();
}

void KIV_RESIZE::mouseDoubleClick (const juce::MouseEvent&)
{
    if (on_double_click)
        on_double_click();
}
