// Spectrograms of the spectrum layer: the images of the view mode placed by orientation and
// zoom, the merged image of the layers view, and the hover image the read-out measures.
// Called from LAYER_FFT::paint inside its THANDOVER_USE on fft_handover.
#include "views/spectro_draw.h"

#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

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

void LAYER_FFT::drawSpectrogramImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                                      juce::Rectangle<float> destination, float alpha, int orientation, int scrollColumn)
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
            target.drawImageTransformed (image, t, mask);
            return;
        }
        const float shift = (float) positiveModulo (scrollColumn, juce::jmax (1, w));
        target.drawImageTransformed (image, juce::AffineTransform::translation (-shift, 0.0f).followedBy (t), mask);
        target.drawImageTransformed (image, juce::AffineTransform::translation ((float) w - shift, 0.0f).followedBy (t), mask);
    };

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (area);
        g.setColour (juce::Colours::black.withAlpha (alpha));
        g.fillRect (area);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.setOpacity (alpha);
        draw (g, place, false);
    }

    // The level under the mouse: white through the image's alpha over black.
    if (spectro_hover_rect.isEmpty() || ! spectro_hover_rect.intersects (area))
        return;
    juce::Graphics hover (hover_image);
    hover.fillAll (juce::Colours::black);
    hover.setColour (juce::Colours::white);
    hover.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    draw (hover, place.translated ((float) -spectro_hover_rect.getX(), (float) -spectro_hover_rect.getY()), true);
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
    const auto drawAnalyser = [&] (const TSpectrum& a, juce::Rectangle<int> area)
    {
        if (a.active != 0)
            drawSpectrogramImage (g, imageOf (a), area, spectroDestination (area), alpha, orientation);
    };

    if (view.mode < 0)
        return;
    if (view.is_sound != 0)
    {
        drawAnalyser (fft.analysers[positiveModulo (view.selected_position, GROUP_SIZE)], local_bounds);
        return;
    }
    if (view.is_sum != 0)
    {
        drawAnalyser (fft.sum_analyser, local_bounds);
        return;
    }
    if (view.is_stack != 0)
    {
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            const auto& slot = store->slots[group * GROUP_SIZE + p];
            if (slot.enabled != 0 && ! slot.lane.isEmpty())
                drawAnalyser (fft.analysers[p], slot.lane.getIntersection (local_bounds));
        }
        if (view.sum_with_stack != 0 && ! sum_lane.isEmpty())
            drawAnalyser (fft.sum_analyser, sum_lane.getIntersection (local_bounds));
        return;
    }
    if (view.is_layers != 0)
    {
        const auto& merged = spectro.images[realtime ? 3 : 1];
        const int scrollColumn = spectro.scroll != 0 && ! realtime ? fft.sum_analyser.column : -1;
        drawSpectrogramImage (g, merged, local_bounds, spectroDestination (local_bounds), alpha, orientation, scrollColumn);
        if (view.sum_with_layers != 0)
            drawAnalyser (fft.sum_analyser, local_bounds);
    }
}
