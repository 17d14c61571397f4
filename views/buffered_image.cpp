// A component's buffered image with a direct composite; see views/buffered_image.h.
#include "views/buffered_image.h"

#include "views/direct_pixels.h"

BUFFERED_IMAGE::BUFFERED_IMAGE (juce::Component& c) noexcept : owner (c) {}

void BUFFERED_IMAGE::install (juce::Component& owner)
{
    owner.setCachedComponentImage (new BUFFERED_IMAGE (owner));
}

void BUFFERED_IMAGE::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             ! owner.isOpaque());
        valid_area.clear();
    }

    if (! valid_area.containsRectangle (bounds))
    {
        // Only what was invalidated is cleared and painted again.
        juce::Graphics imageContext (image);
        auto& context = imageContext.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        for (const auto& r : valid_area)
            context.excludeClipRectangle (r);
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        owner.paintEntireComponent (imageContext, true);
    }
    valid_area = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    if (image.getBounds() == bounds)
        drawImageAtDirect (g, image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                    (float) bounds.getHeight() / (float) imageBounds.getHeight()), false);
}

bool BUFFERED_IMAGE::invalidateAll()
{
    valid_area.clear();
    return true;
}

bool BUFFERED_IMAGE::invalidate (const juce::Rectangle<int>& area)
{
    valid_area.subtract (area);
    return true;
}

void BUFFERED_IMAGE::releaseResources()
{
    image = {};
}
