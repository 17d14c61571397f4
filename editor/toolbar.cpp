/*
 * Plain bar: takes the store at construction; either refresh repaints the whole strip over one
 * flat fill.
 */
#include "editor/toolbar.h"
#include "engine/sound_store.h"

TOOLBAR::TOOLBAR()
    : store (getSoundStore())
{
}

void TOOLBAR::refreshCell (int)
{
    repaint();
}

void TOOLBAR::refreshCells()
{
    repaint();
}

void TOOLBAR::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303030));
}
