// The spectrum layer: construction, the paint sequence, the analysers of the view mode,
// the stack lanes and the per-frame repaint region.
#include "views/layer_fft.h"

#include "engine/data_manager.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "views/spectro_draw.h"
#include "views/zoom_horizontal.h"

// The hover image takes hover_size as the member initialiser left it (10). A later change of
// hover_size does not resize the image. The 32 reserved rectangles let a frame's dirty-rect adds
// usually avoid reallocating.
LAYER_FFT::LAYER_FFT()
{
    hover_image = juce::Image (juce::Image::RGB, hover_size, hover_size, true, juce::SoftwareImageType());
    dirty_rects.ensureStorageAllocated (32);
    setOpaque (true);
}

LAYER_FFT::~LAYER_FFT() = default;

// Caches the bounds that paint and the frame tick read. text_scale is recomputed only once a store
// is set; without a record the scale factor is 1.
void LAYER_FFT::resized()
{
    local_bounds = getLocalBounds();
    width = getWidth();
    height = getHeight();
    if (store != nullptr)
        text_scale = store->skin_main.text_scale * (record != nullptr ? record->ui_scale : 1.0f);
}

// Channel mode 4 and above count as stereo frames.
int LAYER_FFT::channelCount() const
{
    return store->channel_mode >= 4 ? 2 : 1;
}

// Curves are drawn only when there is no vertical bar or its range has positive width. A zero or
// reversed range turns the curves off in paint.
bool LAYER_FFT::verticalZoomUsable() const
{
    return zoom_vertical == nullptr || (zoom_vertical->end - zoom_vertical->start > 0.0);
}

// With start 0.25, end 0.75 and height 400 this shifts up by 100 and scales by 2, so y 100 maps to
// 0 and y 300 maps to 400. A span of zero or less returns the identity.
juce::AffineTransform LAYER_FFT::verticalZoom() const
{
    if (zoom_vertical == nullptr || ! verticalZoomUsable())
        return {};
    const double span = zoom_vertical->end - zoom_vertical->start;
    return juce::AffineTransform::translation (0.0f, (float) (-height * zoom_vertical->start)).scaled (1.0f, (float) (1.0 / span));
}

// The area is stretched only with "Zoom FFT" on and a zoom bar present. For example, a lane of
// width 500 at x 0 with range 0.2..0.7 becomes width 1000 with its left edge at -200.
juce::Rectangle<float> LAYER_FFT::curveArea (juce::Rectangle<int> lane) const
{
    const auto area = lane.toFloat();
    if (store == nullptr || store->fft.zoom_fft == 0 || zoom == nullptr)
        return area;
    return stretchByRange (area, zoom->start, zoom->end);
}

// Lanes share the height equally by integer division, so the remainder stays unused at the bottom:
// with height 100 and 3 lanes, L is 33 and one pixel is left. With no lanes at all, the earlier
// lanes and sum_lane are left as they were.
void LAYER_FFT::layoutLanes()
{
    const auto& view = store->view;
    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup());
    int enabled = 0;
    for (int p = 0; p < GROUP_SIZE; ++p)
        enabled += store->slots[group * GROUP_SIZE + p].enabled != 0 ? 1 : 0;
    const bool withSum = view.sum_with_stack != 0;
    const int lanes = enabled + (withSum ? 1 : 0);
    if (lanes == 0)
        return;

    const int L = height / lanes;
    int top = 0;
    if (withSum)
    {
        sum_lane = { 0, 0, width, L };
        store->sum_lane = sum_lane;
        top = L;
    }
    for (int p = 0; p < GROUP_SIZE; ++p)
    {
        auto& slot = store->slots[group * GROUP_SIZE + p];
        if (slot.enabled == 0)
            continue;
        slot.lane = { 0, top, width, L };
        top += L;
    }
}

// The view flags are tried in order: sum, single sound, then layers or stack. The first that
// applies decides the result. A negative view mode yields no sources.
int LAYER_FFT::collectSources (TFFT_SOURCE* sources) const
{
    const auto& view = store->view;
    auto& fft = store->fft;
    const auto& skin = store->skin_main;
    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup());
    const bool lanes = view.is_stack != 0 && fft.stack_fft != 0;
    int n = 0;

    const auto addSum = [&] (juce::Rectangle<int> lane)
    {
        sources[n++] = { &fft.sum_analyser, skin.getColor (COLOUR_SUM_STROKE), skin.getColor (COLOUR_SUM_FILL), lane, -1 };
    };

    if (view.mode < 0)
        return 0;
    if (view.is_sum != 0)
    {
        addSum (local_bounds);
        return n;
    }
    if (view.is_sound != 0)
    {
        // positiveModulo keeps the position within 0..GROUP_SIZE-1 even for a negative selection.
        // Colours are indexed by group and position, while analysers are indexed by position
        // alone.
        const int p = positiveModulo (view.selected_position, GROUP_SIZE);
        const int id = group * GROUP_SIZE + p;
        sources[n++] = { &fft.analysers[p], skin.stroke[id], skin.fill[id], local_bounds, p };
        return n;
    }
    if (view.is_layers == 0 && view.is_stack == 0)
        return 0;

    for (int p = 0; p < GROUP_SIZE; ++p)
    {
        const int id = group * GROUP_SIZE + p;
        const auto& slot = store->slots[id];
        if (slot.enabled == 0)
            continue;
        // In lane mode, a slot whose lane is still empty (layoutLanes has not given it one) is
        // skipped rather than drawn over the whole layer.
        if (lanes && slot.lane.isEmpty())
            continue;
        sources[n++] = { &fft.analysers[p], skin.stroke[id], skin.fill[id], lanes ? slot.lane : local_bounds, p };
    }
    if (view.is_layers != 0 && view.sum_with_layers != 0)
        addSum (local_bounds);
    if (view.is_stack != 0 && view.sum_with_stack != 0 && ! (lanes && sum_lane.isEmpty()))
        addSum (lanes ? sum_lane : local_bounds);
    return n;
}

void LAYER_FFT::paint (juce::Graphics& g)
{
    if (store == nullptr)
        return;
    auto& fft = store->fft;
    const auto& spectro = fft.spectro;
    const auto& view = store->view;
    const bool stack = view.is_stack != 0;

    // 1.
    if (fft.redraw != 0)
        spectro_refresh = 1;
    fft.redraw = 0;
    if (fft.show_fft == 0)
        return;

    // 2.
    mouse_inside = record != nullptr ? record->over_fft : 0;
    if (mouse_inside != 0)
    {
        // The mouse position is clamped into 0..width and 0..height, so the read-out never indexes
        // outside the layer.
        mouse_x = juce::jlimit (0, juce::jmax (0, width), record->mouse_fft.x);
        mouse_y = juce::jlimit (0, juce::jmax (0, height), record->mouse_fft.y);
    }

    // 3.
    auto background = store->skin_main.getColour (COLOUR_BACKGROUND);
    // In stack view (unless FFT-only), the background gets alpha 128. drawBackgroundAndGrid then
    // declines it, so the fill and grid below are drawn directly.
    if (stack && fft.fft_only == 0)
        background = background.withAlpha ((juce::uint8) 128);
    // 4.
    const bool spectroOnly = spectro.show != 0 && spectro.only != 0;
    // Curves are skipped when the spectrogram is shown alone or drawn fully opaque over them
    // (alpha exactly 1). Stack view ignores the vertical zoom.
    const bool curves = ! spectroOnly && ! (spectro.show != 0 && spectro.alpha == 1.0f);
    // The fill and the grid come from one kept image when the grid goes under the curves.
    const auto yMap = stack ? juce::AffineTransform() : verticalZoom();
    const bool filled = ! spectroOnly && drawBackgroundAndGrid (g, background, yMap);
    if (! filled)
    {
        g.setColour (background);
        g.fillRect (local_bounds);
    }

    {
        // The arrays, paths and images are only read while no rebuild runs.
        THANDOVER_USE use (fft_handover);
        // Analyser data is used only when the handover is granted and the analysers report ready.
        // Otherwise the grid, marker and read-out are still drawn.
        const bool usable = use.granted() && fft_ready.load() != 0;

        // 5. - 8.
        if (! spectroOnly && ! filled)
        {
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (yMap);
            drawGrid (g, false);
        }

        if (curves && usable && verticalZoomUsable())
        {
            TFFT_SOURCE sources[GROUP_SIZE + 1];
            const int count = collectSources (sources);
            // The curves' column spans are written as they come, each layer over the
            // width at once: all layers column by column cost more (each column re-reads
            // every layer's spans) and skip little (the curves are thin or see-through).
            WAVE_PIXELS pixels (g, local_bounds);
            // curve_pixels points at a local object, so it must be reset to null before this block
            // ends.
            curve_pixels = &pixels;
            for (int i = 0; i < count; ++i)
            {
                auto& s = sources[i];
                const auto area = curveArea (s.lane);
                drawCurves (g, *s.analyser, s.stroke, s.fill, s.lane, yMap);
                // The curves receive yMap as an argument, while the flash and bars get it through
                // the context transform.
                juce::Graphics::ScopedSaveState state (g);
                g.addTransform (yMap);
                drawBinGridFlash (g, area, s.lane, s.stroke);
                drawBars (g, *s.analyser, area, s.lane, s.stroke, s.fill);
            }
            curve_pixels = nullptr;
        }

        {
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (yMap);
            if (store->free_hz_mode != 0 && store->auto_hz.mode != 0)
                drawFrequencyMarker (g);
            if (store->show_collisions != 0 && usable)
                drawCollisions (g);
        }

        // 9.
        if (usable)
        {
            drawSpectrogram (g);
            // spectro_refresh is cleared only after a drawing pass. A paint that found a rebuild
            // under way keeps the request for the next paint.
            spectro_refresh = 0;
        }
    }
    // In spectrogram-only mode the grid goes over the spectrogram instead of under it.
    if (spectroOnly)
        drawGrid (g, true);

    // 10.
    readout_box = {};
    if (mouse_inside != 0)
        drawReadout (g, curves);

    if (fft.fft_only == 0 && ! stack)
    {
        g.setColour (juce::Colour (0x80000000));
        g.fillRect (0, 0, width, 1);
    }
}

// dirty_rects is reused, so the returned reference is valid until the next call. While curves are
// visible, the paths are rebuilt and the whole layer is repainted every frame. This holds even
// when a rebuild blocked the path update.
const juce::Array<juce::Rectangle<int>>& LAYER_FFT::updateDirtyRegion()
{
    dirty_rects.clearQuick();
    if (store == nullptr || width <= 0 || height <= 0)
        return dirty_rects;
    auto& fft = store->fft;
    const auto& spectro = fft.spectro;
    if (fft.show_fft == 0)
        return dirty_rects;

    bool whole = false;

    // 1. The curves.
    const bool spectroOnly = spectro.show != 0 && spectro.only != 0;
    const bool hidden = spectro.show != 0 && spectro.alpha == 1.0f;
    if (! spectroOnly && ! hidden)
    {
        // Lanes are laid out before collectSources, which skips positions that have no lane yet.
        if (store->view.is_stack != 0)
            layoutLanes();
        THANDOVER_USE use (fft_handover);
        if (use.granted() && fft_ready.load() != 0)
        {
            TFFT_SOURCE sources[GROUP_SIZE + 1];
            const int count = collectSources (sources);
            for (int i = 0; i < count; ++i)
            {
                const auto area = curveArea (sources[i].lane);
                if (fft_use_smooth != 0)
                    buildSmoothedPaths (*sources[i].analyser, area, sources[i].lane);
                else
                    buildCurvePaths (*sources[i].analyser, area, sources[i].lane, fft.optimize_redux != 0);
            }
        }
        whole = true;
    }

    // 2. The spectrogram's new columns.
    if (spectro.show != 0 && ! addSpectrogramBand())
        whole = true;

    // 3.
    if (store->show_collisions != 0 || fft.redraw != 0)
    {
        // This consumes a redraw request the same way paint does, so whichever runs first marks
        // the spectrogram cache for a whole redraw.
        if (fft.redraw != 0)
            spectro_refresh = 1;
        fft.redraw = 0;
        whole = true;
    }

    // 4.
    if (whole)
    {
        dirty_rects.clearQuick();
        dirty_rects.add (local_bounds);
    }
    else if (dirty_rects.size() > 4)
    {
        juce::RectangleList<int> list;
        for (auto& r : dirty_rects)
            list.add (r);
        list.consolidate();
        dirty_rects.clearQuick();
        for (auto& r : list)
            dirty_rects.add (r);
    }
    return dirty_rects;
}

// Returns false (whole layer) unless a slow sweep draws a fixed, non-realtime spectrogram. A slow
// sweep means sync index 2 or more, and no free-Hz mode above 1 Hz. Stack view with orientation
// above 1 also returns false.
bool LAYER_FFT::addSpectrogramBand()
{
    auto& fft = store->fft;
    const auto& spectro = fft.spectro;
    const auto& view = store->view;
    const int orientation = clampToRange (spectro.orientation, RANGE_SPECTRO_ORIENTATION);

    const bool slowSweep = store->sync.index >= 2 && (store->free_hz_mode == 0 || relaxedLoad (store->free_hz) <= 1.0f);
    if (! slowSweep || spectro.scroll != 0 || spectro.realtime != 0 || (view.is_stack != 0 && orientation > 1))
    {
        band_column = -1;
        return false;
    }

    TSpectrum& shown = view.is_sound != 0 ? fft.analysers[positiveModulo (view.selected_position, GROUP_SIZE)]
                                          : fft.sum_analyser;
    int frames = 0;
    {
        THANDOVER_USE use (fft_handover);
        // Returning true here adds no rectangle, so the spectrogram part of the layer is not
        // repainted this frame.
        if (! use.granted())
            return true;   // nothing is drawn while the images are rebuilt
        frames = shown.images[1].getWidth();
    }
    const auto destination = spectroDestination (local_bounds);
    if (frames <= 0 || destination.isEmpty())
    {
        band_column = -1;
        return false;
    }

    // newest is the column before the one written next: with column 0 and 512 frames it is 511.
    const int newest = positiveModulo (relaxedLoad (shown.column) + frames - 1, frames);
    const uint32_t generation = fft.imageGeneration();
    // A frame more than a sweep after the last (the message thread was held) finds the
    // columns of the last lap rewritten too, not only those past the last drawn one.
    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool lapped = sweepPassedSince (*store, band_ms, now);
    band_ms = now;
    // Any of these cases resets the band state and asks for one whole repaint.
    if (band_column < 0 || band_column >= frames || generation != band_generation || lapped)
    {
        band_column = newest;
        band_generation = generation;
        band_previous = {};
        return false;   // no drawn column known yet, a clear or resize rewrote them, or a lap passed: everything once
    }
    // No new column since the last frame: nothing to add.
    if (newest == band_column)
        return true;

    // The columns' span on screen, grown by a pixel and clipped to the layer.
    const auto toPixels = [&] (int first, int last)
    {
        return spectroColumnSpan (destination, frames, first, last, orientation).getSmallestIntegerContainer()
            .expanded (1).getIntersection (local_bounds);
    };

    const int first = band_column + 1;
    if (newest >= first)
    {
        const auto band = toPixels (first, newest);
        // For example, from column 100 to newest 104 the band covers columns 101..104. The
        // previous frame's band is repainted together with it.
        dirty_rects.add (band_previous.isEmpty() ? band : band.getUnion (band_previous));
        band_previous = band;
    }
    else
    {
        // The column wrapped: the tail of the image, then a band restarting at column 0.
        if (first < frames)
            dirty_rects.add (toPixels (first, frames - 1));
        if (! band_previous.isEmpty())
            dirty_rects.add (band_previous);
        band_previous = toPixels (0, newest);
        dirty_rects.add (band_previous);
    }
    band_column = newest;
    return true;
}
