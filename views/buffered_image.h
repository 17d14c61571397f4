// A component's buffered image, as Component::setBufferedToImage keeps it (the invalid
// areas cleared and painted again, the image then put on screen), composited straight into
// the pixels of the screen's software image. A layer as large as the scope that draws a few
// lines and boxes is mostly transparent pixels; the framework's composite blends each of
// them every frame, this one passes over them (views/direct_pixels.h).
// Message thread only (or the OpenGL render thread under the message-manager lock).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BUFFERED_IMAGE : public juce::CachedComponentImage
{
public:
    explicit BUFFERED_IMAGE (juce::Component& owner) noexcept;

    // Installs a buffered image on the component, which owns it from then on.
    static void install (juce::Component& owner);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> valid_area;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BUFFERED_IMAGE)
};
