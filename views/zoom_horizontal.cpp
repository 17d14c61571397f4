/*
 * A horizontal scroll-and-zoom control that keeps a normalised range start..end (span = end -
 * start) and shows it as a bar between two square handles on a track of length width - 2 *
 * handle_size. setRange cleans the numbers and places the bar and handles from them
 * (placeFromRange), then rangeFromBar reads start, end and span back from the bar's pixels,
 * enforces min_span and calls on_change. Mouse events go through pressAt, dragTo, wheelAt and
 * release, which share the drag_tracker's deltas and its horizontal/vertical flags plus the
 * left_active, right_active and bar_active states. A right click or double click resets to the
 * full range.
 */
#include "views/zoom_horizontal.h"

#include "engine/data_manager.h"
#include "views/drag_tracker.h"
#include "views/overlay_gestures.h"

#include <cmath>

ZOOM_HORIZONTAL::ZOOM_HORIZONTAL()
{
    setOpaque (true);
    setBufferedToImage (true);
    setPaintingIsUnclipped (true);
}

void ZOOM_HORIZONTAL::resized()
{
    area = getLocalBounds();
    width = getWidth();
    height = getHeight();
    // Handles are square, or one pixel wider for an odd height.
    handle_size = (float) (height + (height % 2 != 0 ? 1 : 0));
    track_length = (float) width - 2.0f * handle_size;
    // Re-places the rectangles for the new size; the stored range is kept.
    setRange (start, end);
    repaint();
}

// Example: width 200 and height 20 give f 20 and L 160; start 0.25 and end 0.5 put the left handle
// at x 40, the bar at x 60 with width 40, and the right handle at x 100.
void ZOOM_HORIZONTAL::placeFromRange()
{
    const float f = handle_size, L = track_length, h = (float) height;
    left_handle = { L * (float) start, 0.0f, f, h };
    right_handle = { f + L * (float) end, 0.0f, f, h };
    bar = { f + L * (float) start, 0.05f * h, juce::jmax (0.0f, L * (float) (end - start)), 0.9f * h };
}

// Moves the handles to the bar's edges after the bar was resized, pinning a handle that would
// leave the control to the end of the track and cutting the bar to match.
void ZOOM_HORIZONTAL::placeHandles()
{
    const float f = handle_size, w = (float) width;
    left_handle.setX (bar.getX() - f);
    right_handle.setX (bar.getRight());
    if (left_handle.getX() < 0.0f)
    {
        left_handle.setX (0.0f);
        bar.setX (f);
    }
    if (right_handle.getX() > w - f)
    {
        right_handle.setX (w - f);
        bar.setRight (w - f);
    }
}

void ZOOM_HORIZONTAL::setRange (double newStart, double newEnd)
{
    // A non-finite start reads 0 and a non-finite end reads 1, so a bad value widens the range
    // rather than breaking the geometry.
    newStart = juce::jlimit (0.0, 1.0, std::isfinite (newStart) ? newStart : 0.0);
    newEnd = juce::jlimit (0.0, 1.0, std::isfinite (newEnd) ? newEnd : 1.0);
    // A reversed range collapses to its midpoint, e.g. 0.7 and 0.3 both become 0.5; rangeFromBar
    // then widens the bar to min_span.
    if (newStart > newEnd)
        newStart = newEnd = (newStart + newEnd) * 0.5;
    span = newEnd - newStart;
    start = newStart;
    end = newEnd;
    placeFromRange();

    // show_readout is set only for the duration of rangeFromBar, so on_change sees it true, and it
    // is cleared afterwards.
    show_readout = true;
    rangeFromBar();
    show_readout = false;
    repaint();
}

void ZOOM_HORIZONTAL::rangeFromBar()
{
    // The bar never stays narrower than min_span pixels; widening it moves the handles to its new
    // edges.
    if (bar.getWidth() <= (float) min_span)
    {
        bar.setWidth ((float) min_span);
        placeHandles();
    }
    // Without a track there is nothing to measure against: the range set last stays.
    const float L = track_length;
    if (L > 0.0f)
    {
        span = juce::jlimit (0.0, 1.0, (double) bar.getWidth() / L);
        start = juce::jlimit (0.0, 1.0, (double) (bar.getX() - handle_size) / L);
        end = juce::jlimit (0.0, 1.0, (double) (bar.getRight() - handle_size) / L);
    }
    if (on_change)
        on_change();
}

// The change is applied through setRange, so the usual clamping and read-back from the bar apply.
void ZOOM_HORIZONTAL::moveRange (double pivot, double fine)
{
    if (drag_tracker == nullptr)
        return;
    const auto& t = *drag_tracker;
    // A speed that is no usable scale (0, inf, NaN) moves as 1.
    const double s = std::isfinite (speed) && speed > 0.0f ? (double) speed : 1.0;
    double newStart = start, newEnd = end;
    if (t.horizontal)
    {
        // Dragging right moves the range right, stopping at either end with its span.
        const auto moved = panRange ({ newStart, newEnd }, (double) t.dx_norm * fine * s);
        newStart = moved.start;
        newEnd = moved.end;
    }
    else if (t.vertical)
    {
        if (bar.getWidth() <= (float) min_span && t.dy_norm > 0.0f)
            return;
        // Example: dy_norm 0.1, span 0.5, fine 1, speed 1 give z 0.025, so with pivot 0.5 start
        // rises by 0.1 and end falls by 0.1. A positive dy_norm narrows the range, which is why it
        // is refused at min_span.
        const double z = (double) t.dy_norm * span * fine / s * 0.5;
        newStart += 8.0 * z * pivot;
        newEnd -= 8.0 * z * (1.0 - pivot);
    }
    setRange (newStart, newEnd);
}

void ZOOM_HORIZONTAL::warpPointer (juce::Point<float> local)
{
    // Only a bar on screen has a pointer to move.
    if (isShowing())
        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (localPointToGlobal (local));
}

void ZOOM_HORIZONTAL::pressAt (juce::Point<float> p, bool rightButton)
{
    if (drag_tracker == nullptr)
        return;
    if (rightButton)
    {
        setRange (0.0, 1.0);
        repaint();
        return;
    }

    // Handle presses clear the tracker's deltas and force a horizontal gesture, so the first drag
    // step does not zoom; the pointer then jumps to the handle's centre.
    zooming = false;
    auto startHorizontalGesture = [this]
    {
        auto& t = *drag_tracker;
        t.prev_x = t.x;
        t.prev_y = t.y;
        t.dx = t.dy = 0;
        t.dx_norm = t.dy_norm = 0.0f;
        t.horizontal = 1;
        t.vertical = 0;
    };

    if (left_handle.contains (p))
    {
        startHorizontalGesture();
        left_active = true;
        warpPointer (left_handle.getCentre());
        setMouseCursor (juce::MouseCursor::LeftEdgeResizeCursor);
    }
    else if (right_handle.contains (p))
    {
        startHorizontalGesture();
        right_active = true;
        warpPointer (right_handle.getCentre());
        setMouseCursor (juce::MouseCursor::RightEdgeResizeCursor);
    }
    else if (bar.contains (p))
    {
        // The zoom pivot is the pressed x as a fraction of the whole width, not of the track.
        anchor = width > 0 ? p.x / (double) width : 0.5;
        reanchor = false;
        bar_active = true;
        setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    }
}

void ZOOM_HORIZONTAL::dragTo (juce::Point<float> p, juce::Point<int> offsetFromPress, bool fineHeld)
{
    if (drag_tracker == nullptr)
        return;
    const auto& t = *drag_tracker;
    const double fine = fineHeld ? 0.1 : 1.0;
    const float f = handle_size, w = (float) width, L = track_length;
    last_x = p.x;
    // Dragging down gives a negative z: on a handle it narrows the bar by 3 * z * span pixels per
    // step.
    double z = -2.0 * t.dy * fine;

    if (t.vertical)
    {
        zooming = true;
        const float length = bar.getWidth();
        // Zooming applies only while the bar can still narrow (z < 0, above min_span) or widen (z
        // > 0, below the track length).
        const bool applies = (z < 0.0 && length > (float) min_span) || (z > 0.0 && length < L);
        // The step is limited so that twice the step plus the current width does not go below
        // min_span.
        if (2.0 * z + length <= min_span)
            z = juce::jmax (z, (double) (min_span - length));
        zoom_step = z;

        if (applies && bar_active)
        {
            // reanchor is set by a horizontal bar scroll; a vertical move that follows with a
            // larger horizontal than vertical offset from the press spends one step on
            // re-anchoring and does not zoom.
            if (reanchor && std::abs (offsetFromPress.x) > std::abs (offsetFromPress.y))
            {
                // The drag scrolled before it turned: zoom about where the pointer is now.
                reanchor = false;
                anchor = width > 0 ? last_x / (double) width : 0.5;
                return;
            }
            moveRange (anchor, fine);
            show_readout = true;
        }
        if (applies && left_active)
        {
            // The bar's right edge never passes left of the left handle, and the right handle
            // follows it, held inside the control.
            bar.setRight (juce::jmax (bar.getRight() + (float) (3.0 * z * span), left_handle.getRight()));
            right_handle.setX (juce::jmin (bar.getRight(), w - f));
        }
        if (applies && right_active)
        {
            bar.setLeft (juce::jmin (bar.getX() - (float) (3.0 * z * span), right_handle.getX()));
            left_handle.setX (juce::jmax (bar.getX() - f, 0.0f));
        }
    }
    else
    {
        if (left_active)
        {
            // On returning from a vertical zoom, the first horizontal step only puts the pointer
            // back on the handle's centre.
            if (zooming)
            {
                warpPointer ({ left_handle.getCentreX(), p.y });
                zooming = false;
                return;
            }
            // The handle's centre stays at least half a handle from the left edge and min_span
            // pixels plus half a handle left of the right handle.
            const float centre = juce::jmin (right_handle.getX() - f / 2.0f - (float) min_span, juce::jmax (f / 2.0f, p.x));
            left_handle.setX (centre - f / 2.0f);
            bar.setLeft (centre + f / 2.0f);
        }
        if (right_active)
        {
            if (zooming)
            {
                warpPointer ({ right_handle.getCentreX(), p.y });
                zooming = false;
                return;
            }
            // Mirror of the left handle: held inside the right end and min_span pixels plus half a
            // handle right of the left handle.
            const float centre = juce::jmin (w - f / 2.0f, juce::jmax (p.x, left_handle.getRight() + f / 2.0f + (float) min_span));
            right_handle.setX (centre - f / 2.0f);
            bar.setRight (centre - f / 2.0f);
        }
        if (bar_active)
        {
            reanchor = true;
            // Scrolling stops at the ends.
            if ((p.x > w - f && end >= 1.0) || (p.x < f && start <= 0.0))
                return;
            moveRange (anchor, fine);
            show_readout = true;
        }
    }

    if (left_active || right_active || bar_active)
        show_readout = true;
    rangeFromBar();
    repaint();
}

void ZOOM_HORIZONTAL::wheelAt (juce::Point<float> p, float deltaY, bool fineHeld)
{
    const double fine = fineHeld ? 0.1 : 1.0;
    // Example: deltaY 0.2 and span 0.5 give s -0.05; on the bar, a pointer at a quarter of the
    // width raises start by 0.0125 and lowers end by 0.0375, so the range narrows about the
    // pointer.
    const double s = -(double) deltaY * 0.5 * fine * span;
    double newStart = start, newEnd = end;
    if (bar.contains (p))
    {
        // The pointer x is truncated to whole pixels before it becomes a fraction of the width.
        const double a = width > 0 ? (double) (int) p.x / width : 0.5;
        newStart -= a * s;
        newEnd += (1.0 - a) * s;
    }
    else if (left_handle.contains (p))
    {
        newEnd += s;
    }
    else if (right_handle.contains (p))
    {
        newStart -= s;
    }
    setRange (newStart, newEnd);
    show_readout = true;
    repaint();
}

void ZOOM_HORIZONTAL::release()
{
    left_active = right_active = bar_active = false;
    show_readout = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

juce::String ZOOM_HORIZONTAL::readoutText() const
{
    // A bar squeezed to nothing at the track's end has no zoom factor to show.
    const int zoomPercent = span > 0.0 ? juce::roundToInt (100.0 / span) : 0;
    return "zoom: " + juce::String (zoomPercent) + " % " + " scroll: " + juce::String (juce::roundToInt (100.0 * start));
}

void ZOOM_HORIZONTAL::mouseEnter (const juce::MouseEvent&)
{
    if (record != nullptr)
        record->message ("Scope scroller | clic + up/down = (un)zoom, LR = scroll, rightclic = reset", 0);
}

void ZOOM_HORIZONTAL::mouseDown (const juce::MouseEvent& e)
{
    pressAt (e.position, e.mods.isRightButtonDown());
}

void ZOOM_HORIZONTAL::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.position, e.getOffsetFromDragStart(), e.mods.isCtrlDown());
}

void ZOOM_HORIZONTAL::mouseUp (const juce::MouseEvent&)
{
    release();
}

void ZOOM_HORIZONTAL::mouseDoubleClick (const juce::MouseEvent&)
{
    setRange (0.0, 1.0);
    repaint();
}

void ZOOM_HORIZONTAL::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    wheelAt (e.position, wheel.deltaY, e.mods.isCtrlDown());
}

void ZOOM_HORIZONTAL::paint (juce::Graphics& g)
{
    const int w = width, h = height;
    const auto shade = juce::Colour (0x50202020);
    const int t = (int) (0.2f * (float) h);

    if (! vertical)
        g.fillAll (juce::Colour (0xFF252525));
    g.setColour (shade);
    g.fillRect (0, 0, w, t);
    // Darker strips along the top fifth and the left edge, with one more to the right of the right
    // handle drawn after the handles.
    g.fillRect (0, t, (int) (0.005f * (float) w), h - t);
    g.setColour (juce::Colour (0xFF202020));
    g.drawRect (area, 1);

    g.setColour (juce::Colour (bar_active ? 0xFF454545 : 0xFF313131));
    g.fillRect (bar);
    g.setColour (juce::Colour (bar_active ? 0xFF828282 : 0xFF393939));
    g.drawRect (bar, 1.0f);

    for (const auto [handle, active] : { std::pair (left_handle, left_active), std::pair (right_handle, right_active) })
    {
        const auto base = juce::Colour (0xFF454545);
        g.setColour (active ? base.brighter (0.4f) : base);
        g.fillRect (handle);
        g.setColour (juce::Colour (active ? 0xFF828282 : 0xFF202020));
        g.drawRect (handle, 1.0f);
    }

    g.setColour (shade);
    g.fillRect ((int) right_handle.getRight(), t, (int) (0.003f * (float) w), h - t);

    if (show_readout)
    {
        g.setColour (juce::Colour (0xFF808080).darker (0.4f));
        // The font height is at most 12 and at least 1, to fit short controls.
        g.setFont (juce::Font (juce::jmin (12.0f, (float) juce::jmax (1, h))));
        g.drawText (readoutText(), area, juce::Justification::centred, false);
    }

    // During a vertical zoom of the bar, a green line marks the anchor the range zooms about.
    if (bar_active && drag_tracker != nullptr && drag_tracker->vertical)
    {
        g.setColour (juce::Colour (0x8000FF00));
        g.fillRect ((int) ((double) w * anchor), 0, 1, h);
    }
}
