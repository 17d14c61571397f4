/*
 * Keeps and paints the last status message: showMessage stores its text and level and repaints,
 * resized makes the drawing box the whole component, and paint fills that box dark, draws the text
 * inset two pixels on each side, then adds the product label at the right while the text is short.
 */
#include "editor/console.h"
#include "engine/log.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"

TKIVConsole::TKIVConsole()
    : store (getSoundStore())
{
}

void TKIVConsole::showMessage (const juce::String& newText, int newLevel)
{
    level = newLevel;
    text = newText;
    repaint();
}

juce::String TKIVConsole::labelText()
{
    return juce::String ("Quorrel Trelvik_PRO ") + VERSION_TEXT + " ";
}

void TKIVConsole::mouseDoubleClick (const juce::MouseEvent&)
{
    // A hidden shortcut to the spectrum's "Use Smooth"; the next spectrum paint shows it.
    fft_use_smooth = fft_use_smooth ? 0 : 1;
}

void TKIVConsole::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));
    g.setColour (juce::Colour (0xff272727));
    g.fillRect (area);

    g.setFont (font);
    g.setColour (level > 0 ? highlight_colour : text_colour);
    g.drawText (text,
                area.getX() + 2, area.getY() + 2,
                juce::jmax (0, area.getWidth() - 4), juce::jmax (0, area.getHeight() - 4),
                juce::Justification::centredLeft, true);

    if (showsLabel())
        g.drawText (labelText(), area, juce::Justification::centredRight, true);
}

void TKIVConsole::resized()
{
    area = getLocalBounds();
}
