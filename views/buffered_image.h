// A component's buffered image, as Component::setBufferedToImage keeps it (the invalid
// areas cleared and painted again, the image then put on screen), composited straight into
// the pixels of the screen's software image. A layer as large as the scope that draws a few
// lines and boxes is mostly transparent pixels; the framework's composite blends each of
// them every frame, this one passes over them (views/direct_pixels.h).
// Message thread only (or the OpenGL render thread under the message-manager lock).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

class BUFFERED_IMAGE : public juce::CachedComponentImage
{
public:
    explicit BUFFERED_IMAGE (juce::Component& owner) noexcept;

    // Installs a buffered image on the component, which owns it from then on.
    static void install (juce::Component& owner);
    // The same for a layer that is not opaque and draws little: the image also keeps the
    // tiles its paints drew into, and clears and composites only those (the other pixels
    // are transparent, so leaving them out changes no pixel).
    static void installTrackingInk (juce::Component& owner);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    // Tiles of this many image pixels square hold the ink (pixels that may not be transparent).
    static constexpr int INK_TILE = 8;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> valid_area;
    bool track_ink = false;
    int ink_columns = 0, ink_rows = 0;
    std::vector<uint8_t> ink;   // one byte a tile, row by row: 1 where a pixel may not be transparent

    void resetInk();
    juce::RectangleList<int> inkArea() const;   // the tiles with ink, in image pixels

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BUFFERED_IMAGE)
};
