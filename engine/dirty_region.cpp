// Band bookkeeping of the repaint region: who repaints what after the write head moved.
#include "engine/dirty_region.h"

#include <cmath>

void TDIRTY_REGION::setFull()
{
    dirty.clear();
    if (! bounds.isEmpty())
        dirty.add (bounds);
    band = bounds;
}

bool TDIRTY_REGION::moveHead (int width, juce::Rectangle<int> waveArea, bool wholeArea)
{
    bool wrappedNow = false;
    // A NaN head (no tempo yet) would give garbage bands; it stands where it stood.
    if (! std::isfinite (play_x))
        play_x = std::isfinite (prev_play_x) ? prev_play_x : 0.0f;
    if (! std::isfinite (prev_play_x))
        prev_play_x = play_x;

    if (wholeArea)
    {
        band = waveArea;
    }
    else if (play_x >= prev_play_x)
    {
        const int x0 = (int) (prev_play_x - 3.0f);
        const int x1 = (int) (play_x + 2.0f);
        band = { x0, waveArea.getY(), juce::jmax (0, x1 - x0), waveArea.getHeight() };
    }
    else if (pending == 0)
    {
        const int x0 = (int) (prev_play_x - 3.0f);
        band = { x0, waveArea.getY(), juce::jmax (0, width - x0), waveArea.getHeight() };
        pending_band = band;
        pending = 1;
        wrappedNow = true;
    }
    prev_play_x = play_x;
    return wrappedNow;
}

juce::Rectangle<int> TDIRTY_REGION::planRepaint (juce::Rectangle<int> area, int bottom, int contentWidth, bool fullRepaint)
{
    // Every rectangle handed on runs down to the bottom of the waveform area.
    const auto toBottom = [bottom] (juce::Rectangle<int> r)
    {
        const int top = juce::jmin (r.getY(), bottom);
        return r.withTop (top).withBottom (bottom);
    };

    if (fullRepaint)
    {
        band = area;
        if (area.getWidth() > 0 && area.getHeight() > 0)
            dirty.add (area);
        return area;
    }

    if (pending != 0)
    {
        if (! pending_band.isEmpty())
            dirty.add (pending_band);
        const auto r = toBottom (dirty.getBounds());
        pending_band = r;
        return r;
    }

    if (wrapped != 0)
    {
        // The strip left of the head after a wrap: from x 0 to the head.
        wrapped = 0;
        const int x1 = (int) (play_x + 2.0f);
        const int x0 = juce::jmin (0, x1);
        band = toBottom (juce::Rectangle<int> (x0, band.getY(), x1 - x0, band.getHeight()));
    }

    if (band.getWidth() > 0 && band.getHeight() > 0 && band.getRight() > 0 && band.getX() < contentWidth)
        dirty.add (band);
    return toBottom (dirty.getBounds());
}

juce::Rectangle<int> TDIRTY_REGION::takePaintArea()
{
    auto r = dirty.getBounds();
    dirty.clear();
    if (pending != 0)
    {
        r = pending_band;
        pending = 0;
        wrapped = 1;
    }
    return r;
}
