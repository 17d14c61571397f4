// Spectrograms of the spectrum layer: the images of the view mode placed by orientation and
// zoom, the merged image of the layers view, and the hover image the read-out measures.
// Called from LAYER_FFT::paint inside its THANDOVER_USE on fft_handover.
#include "views/spectro_draw.h"

#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/direct_pixels.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

namespace
{
    // The image resampled onto g: straight into the pixels where the context allows it
    // (views/direct_pixels.h), else through the context; a mask fills the current colour.
    void drawResampled (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& t, bool mask)
    {
        if (mask || ! drawImageTransformedDirect (g, image, t))
            g.drawImageTransformed (image, t, mask);
    }
}

juce::AffineTransform spectroTransform (int imageWidth, int imageHeight, juce::Rectangle<float> d, int orientation)
{
    const float w = (float) imageWidth, h = (float) imageHeight;
    juce::Point<float> tl, bl, br;
    switch (orientation)
    {
        case 1:  tl = d.getTopRight();    bl = d.getBottomRight(); br = d.getBottomLeft(); break;
        case 2:  tl = d.getTopRight();    bl = d.getTopLeft();     br = d.getBottomLeft(); break;
        case 3:  tl = d.getBottomRight(); bl = d.getBottomLeft();  br = d.getTopLeft();    break;
        default: tl = d.getTopLeft();     bl = d.getBottomLeft();  br = d.getBottomRight(); break;
    }
    return juce::AffineTransform::fromTargetPoints (0.0f, 0.0f, tl.x, tl.y,
                                                    0.0f, h, bl.x, bl.y,
                                                    w, h, br.x, br.y);
}

juce::Rectangle<float> spectroColumnSpan (juce::Rectangle<float> d, int frames, int first, int last, int orientation)
{
    if (frames <= 0 || last < first)
        return {};
    const float a = (float) first / (float) frames;
    const float b = (float) (last + 1) / (float) frames;
    switch (orientation)
    {
        case 1:  return { d.getRight() - b * d.getWidth(), d.getY(), (b - a) * d.getWidth(), d.getHeight() };
        case 2:  return { d.getX(), d.getY() + a * d.getHeight(), d.getWidth(), (b - a) * d.getHeight() };
        case 3:  return { d.getX(), d.getBottom() - b * d.getHeight(), d.getWidth(), (b - a) * d.getHeight() };
        default: return { d.getX() + a * d.getWidth(), d.getY(), (b - a) * d.getWidth(), d.getHeight() };
    }
}

bool sweepPassedSince (const TSOUND_STORE& store, double drawnMs, double nowMs)
{
    const double sweepMs = relaxedLoad (store.dur.sweep_samples) / relaxedLoad (store.sample_rate) * 1000.0;
    return nowMs - drawnMs > sweepMs;
}

juce::Rectangle<float> LAYER_FFT::spectroDestination (juce::Rectangle<int> area) const
{
    auto d = area.toFloat();
    if (zoom != nullptr)
        d = stretchByRange (d, zoom->start, zoom->end);
    if (zoom_vertical != nullptr && store != nullptr && store->view.is_stack == 0)
    {
        // The same stretch down the height.
        const auto t = stretchByRange ({ d.getY(), d.getX(), d.getHeight(), d.getWidth() },
                                       zoom_vertical->start, zoom_vertical->end);
        d = { d.getX(), t.getX(), d.getWidth(), t.getWidth() };
    }
    return d;
}

bool LAYER_FFT::updateSpectroCache (TSPECTRO_CACHE& c, const juce::Image& image, const juce::Image* over, juce::Rectangle<int> area,
                                    juce::Rectangle<float> destination, float alpha, int orientation, int column)
{
    if (over != nullptr && (over->getWidth() != image.getWidth() || over->getHeight() != image.getHeight()))
        return false;
    const int frames = image.getWidth();
    const auto place = spectroTransform (frames, image.getHeight(), destination, orientation);
    const auto render = [&] (juce::Rectangle<int> r)
    {
        r = r.getIntersection (area);
        if (r.isEmpty())
            return;
        // Black at the opacity over cleared pixels: the colour itself.
        const auto black = juce::Colours::black.withAlpha (alpha);
        c.image.clear (r - area.getPosition(), black);
        juce::Graphics cg (c.image);
        cg.addTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        cg.reduceClipRegion (r);
        cg.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        cg.setColour (black);
        cg.setOpacity (alpha);
        drawResampled (cg, image, place, false);
        if (over != nullptr)
        {
            fillRectDirect (c.image, r - area.getPosition(), black);
            cg.setOpacity (alpha);
            drawResampled (cg, *over, place, false);
        }
    };
    const void* overData = over != nullptr ? over->getPixelData() : nullptr;
    // The images are cleared and resized in place, and a layer that did not paint for a
    // sweep finds every column rewritten: the columns since the last paint do not cover either.
    const uint32_t generation = store->fft.imageGeneration();
    const double now = juce::Time::getMillisecondCounterHiRes();

    const bool same = c.image.isValid() && c.source == image.getPixelData() && c.over == overData && c.source_size == juce::Point<int> (frames, image.getHeight())
                      && c.area == area && c.destination == destination && c.orientation == orientation && c.alpha == alpha
                      && spectro_refresh == 0 && c.behind == 0 && c.column >= 0 && c.column < frames
                      && c.generation == generation && ! sweepPassedSince (*store, c.drawn_ms, now);
    if (! same)
    {
        if (c.image.getWidth() != area.getWidth() || c.image.getHeight() != area.getHeight())
            c.image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        render (area);
    }
    else if (column != c.column)
    {
        // The columns written since the last paint, with one beside them for the resampling.
        const auto columns = [&] (int first, int last)
        {
            first = juce::jlimit (0, frames - 1, first - 1);
            last = juce::jlimit (0, frames - 1, last + 1);
            render (spectroColumnSpan (destination, frames, first, last, orientation).getSmallestIntegerContainer().expanded (1));
        };
        const int now = juce::jlimit (0, frames - 1, column);
        if (now >= c.column)
            columns (c.column, now);
        else
        {
            columns (c.column, frames - 1);
            columns (0, now);
        }
    }
    c.source = image.getPixelData();
    c.over = overData;
    c.source_size = { frames, image.getHeight() };
    c.area = area;
    c.destination = destination;
    c.orientation = orientation;
    c.alpha = alpha;
    c.column = juce::jlimit (0, frames - 1, column);
    c.behind = 0;
    c.generation = generation;
    c.drawn_ms = now;
    return true;
}

void LAYER_FFT::drawSpectrogramImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                                      juce::Rectangle<float> destination, float alpha, int orientation, int scrollColumn,
                                      int column, int cacheSlot, const juce::Image* over)
{
    if (! image.isValid() || area.isEmpty() || destination.isEmpty())
        return;

    const int w = image.getWidth();
    const auto place = spectroTransform (w, image.getHeight(), destination, orientation);
    // Scrolling: column scrollColumn - 1 (the newest) lands on the image's last column.
    const auto draw = [&] (juce::Graphics& target, const juce::AffineTransform& t, bool mask)
    {
        if (scrollColumn < 0)
        {
            drawResampled (target, image, t, mask);
            return;
        }
        const float shift = (float) positiveModulo (scrollColumn, juce::jmax (1, w));
        drawResampled (target, image, juce::AffineTransform::translation (-shift, 0.0f).followedBy (t), mask);
        drawResampled (target, image, juce::AffineTransform::translation ((float) w - shift, 0.0f).followedBy (t), mask);
    };

    // A repaint of a band (the new columns alone) draws them straight away; the cache serves
    // the repaints of the whole layer, where it saves redrawing every column.
    auto& cache = spectro_cache[juce::jlimit (0, 1, cacheSlot)];
    const auto clip = g.getClipBounds().getIntersection (area);
    const bool whole = clip.getWidth() * 2 >= area.getWidth() && clip.getHeight() * 2 >= area.getHeight();
    if (column >= 0 && ! whole)
        cache.behind = 1;
    if (column >= 0 && whole && scrollColumn < 0 && updateSpectroCache (cache, image, over, area, destination, alpha, orientation, column))
    {
        // The cache holds the spectrogram at its opacity already: it goes on whole, not at
        // the opacity of whatever colour the curves left set.
        juce::Graphics::ScopedSaveState state (g);
        g.setColour (juce::Colours::black);
        drawImageAtDirect (g, cache.image, area.getX(), area.getY());
    }
    else if (over != nullptr)
    {
        drawSpectrogramImage (g, image, area, destination, alpha, orientation, scrollColumn);
        drawSpectrogramImage (g, *over, area, destination, alpha, orientation, -1);
        return;
    }
    else
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.setColour (juce::Colours::black.withAlpha (alpha));
        g.fillRect (area);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.setOpacity (alpha);
        draw (g, place, false);
    }

    // The level under the mouse: white through the alpha of the image drawn last over black,
    // so `over` (of the same size, not scrolled) when it went on top through the cache.
    if (spectro_hover_rect.isEmpty() || ! spectro_hover_rect.intersects (area))
        return;
    juce::Graphics hover (hover_image);
    hover.fillAll (juce::Colours::black);
    hover.setColour (juce::Colours::white);
    hover.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    const auto hoverPlace = place.translated ((float) -spectro_hover_rect.getX(), (float) -spectro_hover_rect.getY());
    if (over != nullptr)
        drawResampled (hover, *over, hoverPlace, true);
    else
        draw (hover, hoverPlace, true);
}

void LAYER_FFT::readHoverLevel()
{
    const int c = hover_size / 2;
    if (! hover_image.isValid() || c >= hover_image.getWidth() || c >= hover_image.getHeight())
    {
        hover_level = 0.0f;
        return;
    }
    hover_level = hover_image.getPixelAt (c, c).getLightness();
}

void LAYER_FFT::drawSpectrogram (juce::Graphics& g)
{
    auto& fft = store->fft;
    const auto& spectro = fft.spectro;
    if (spectro.show == 0)
        return;

    const auto& view = store->view;
    const float alpha = clampToRange (spectro.alpha, RANGE_SPECTRO_ALPHA);
    const int orientation = clampToRange (spectro.orientation, RANGE_SPECTRO_ORIENTATION);
    const bool realtime = spectro.realtime != 0;
    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup());
    // The column image stretched over the area in real-time mode, else the spectrogram.
    const auto imageOf = [&] (const TSpectrum& a) -> const juce::Image& { return a.images[realtime ? 3 : 1]; };
    const auto drawAnalyser = [&] (const TSpectrum& a, juce::Rectangle<int> area, bool cached)
    {
        if (a.active != 0)
            drawSpectrogramImage (g, imageOf (a), area, spectroDestination (area), alpha, orientation, -1,
                                  cached && ! realtime ? relaxedLoad (a.column) : -1);
    };

    if (view.mode < 0)
        return;
    if (view.is_sound != 0)
    {
        drawAnalyser (fft.analysers[positiveModulo (view.selected_position, GROUP_SIZE)], local_bounds, true);
        return;
    }
    if (view.is_sum != 0)
    {
        drawAnalyser (fft.sum_analyser, local_bounds, true);
        return;
    }
    if (view.is_stack != 0)
    {
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            const auto& slot = store->slots[group * GROUP_SIZE + p];
            if (slot.enabled != 0 && ! slot.lane.isEmpty())
                drawAnalyser (fft.analysers[p], slot.lane.getIntersection (local_bounds), false);
        }
        if (view.sum_with_stack != 0 && ! sum_lane.isEmpty())
            drawAnalyser (fft.sum_analyser, sum_lane.getIntersection (local_bounds), false);
        return;
    }
    if (view.is_layers != 0)
    {
        const auto& merged = spectro.images[realtime ? 3 : 1];
        const int scrollColumn = spectro.scroll != 0 && ! realtime ? relaxedLoad (fft.sum_analyser.column) : -1;
        // The sum on top goes into the same cache when it can: one composite per frame.
        const auto& sum = fft.sum_analyser;
        const bool sumOver = view.sum_with_layers != 0 && sum.active != 0;
        const bool together = sumOver && scrollColumn < 0 && ! realtime;
        drawSpectrogramImage (g, merged, local_bounds, spectroDestination (local_bounds), alpha, orientation, scrollColumn,
                              realtime ? -1 : relaxedLoad (sum.column), 1, together ? &imageOf (sum) : nullptr);
        if (sumOver && ! together)
            drawAnalyser (sum, local_bounds, false);
    }
}
