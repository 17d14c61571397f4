// The waveform layer's cached image: clear what is invalidated, let the layer render it,
// show the image (as a scrolling ring in scroll mode).
#include "views/kiv_kh.h"

#include "engine/sound_store.h"
#include "views/layer_waves.h"

KIV_KH::KIV_KH (TSOUND_STORE* s, juce::Image im)
    : store (s), image (std::move (im))
{
    area = image.getBounds();
}

KIV_KH::~KIV_KH()
{
    image = {};
}

KIV_KH* KIV_KH::install (LAYER_WAVES& layer, TSOUND_STORE* s)
{
    auto* cache = new KIV_KH (s, juce::Image (juce::Image::RGB, 1024, 512, true, juce::NativeImageType()));
    cache->owner = &layer;
    layer.setCachedComponentImage (cache);   // the layer owns and deletes it
    layer.cache = cache;
    return cache;
}

void KIV_KH::paint (juce::Graphics& g)
{
    if (resizing != 0)
    {
        paintResizePreview (g);
        return;
    }

    if (owner != nullptr && image.isValid() && ! render_area.isEmpty())
    {
        juce::Graphics imageContext (image);
        imageContext.reduceClipRegion (render_area);
        owner->paint (imageContext);
        render_area = {};
    }

    if (! image.isValid())
        return;

    if (scroll == 0)
    {
        g.drawImageAt (image, 0, 0);
        return;
    }

    const int w = image.getWidth();
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // The zoom range stretched over the full width; an empty range is shown unstretched.
        const float range = zoom_end - zoom_start;
        if (range > 1.0e-6f && std::isfinite (range))
            g.addTransform (juce::AffineTransform::translation (-zoom_start * (float) w, 0.0f).scaled (1.0f / range, 1.0f));

        prev_offset = offset;
        offset = w - area.getRight();
        next_offset = 2 * offset - prev_offset;

        // A ring: the column just rendered lands on the right edge, older ones move left.
        const juce::Rectangle<int> first (offset, 0, w, image.getHeight());
        const juce::Rectangle<int> second (offset - w, 0, w, image.getHeight());
        if (g.clipRegionIntersects (first))
            g.drawImageAt (image, first.getX(), 0);
        if (g.clipRegionIntersects (second))
            g.drawImageAt (image, second.getX(), 0);
    }

    if (owner != nullptr)
        owner->paintOverChildren (g);
}

bool KIV_KH::invalidateAll()
{
    if (resizing != 0 || scroll != 0)
        return true;
    area = image.getBounds();
    render_area = area;
    // The whole image is cleared: the layer must render all of it, or the part the write
    // head has not crossed yet would stay blank.
    render_all = 1;
    clearImage();
    return true;
}

bool KIV_KH::invalidate (const juce::Rectangle<int>& r)
{
    if (resizing != 0)
        return true;
    area = r;
    // Several requests may arrive before one paint: render all that was cleared.
    render_area = render_area.isEmpty() ? r : render_area.getUnion (r);
    if (image.isValid())
        image.clear (r);
    return true;
}

void KIV_KH::invalidateFull()
{
    if (resizing != 0 || ! image.isValid())
        return;
    // invalidateAll leaves the ring alone in scroll mode (the frame tick repaints the whole
    // layer every frame there); a full invalidation has to render it all again.
    if (scroll == 0)
        area = image.getBounds();
    render_area = image.getBounds();
    render_all = 1;
    clearImage();
}

void KIV_KH::clearImage()
{
    if (image.isValid())
        image.clear (image.getBounds());
}

void KIV_KH::resizeImage()
{
    if (resizing != 0 || owner == nullptr)
        return;
    const int w = owner->getWidth();
    const int h = owner->getHeight();
    if (w <= 0 || h <= 0)
        return;   // a collapsed layer keeps its last image
    if (! image.isValid())
        image = juce::Image (juce::Image::RGB, w, h, true, juce::NativeImageType());
    else
        image = image.rescaled (w, h);
}

void KIV_KH::paintResizePreview (juce::Graphics& g)
{
    if (owner == nullptr)
        return;
    juce::Graphics::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    const auto bounds = owner->getLocalBounds().toFloat();
    if (image.isValid())
        g.drawImage (image, bounds, juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit));
    g.setColour (juce::Colour (0xff808080));
    g.drawText (" resizing..", bounds, juce::Justification::bottomLeft, true);
}

bool KIV_KH::takeRenderAll() noexcept
{
    const bool all = render_all != 0;
    render_all = 0;
    return all;
}
