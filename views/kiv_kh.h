// The cached image of the waveform layer. JUCE hands every repaint request of the layer
// to it: it clears the requested area of its image, lets the layer render only that area
// into the image and puts the image on screen, as it is, or, in scroll mode, as a ring
// shifted so the newest column sits at the right edge and stretched over the zoom range.
// While a resize is under way it shows the last image stretched, " resizing..".
// Message thread only (or the OpenGL render thread under the message-manager lock).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

struct TSOUND_STORE;
class LAYER_WAVES;

class KIV_KH : public juce::CachedComponentImage
{
public:
    // The editor's cache: a cleared 1024 x 512 RGB image, zoom 0..1.
    KIV_KH (TSOUND_STORE* store, juce::Image image);
    ~KIV_KH() override;

    // Creates a cache and installs it on the layer, which owns it from then on;
    // returns the plain pointer the caller (and the layer) keep.
    static KIV_KH* install (LAYER_WAVES& layer, TSOUND_STORE* store);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& r) override;
    void releaseResources() override {}

    // A full invalidation (the editor's full-repaint paths): the whole image is cleared and
    // the layer renders all of it at the next paint, in scroll mode too, where the ring keeps
    // its offset so the newest column stays on the right edge.
    void invalidateFull();
    void clearImage();
    void resizeImage();
    void paintResizePreview (juce::Graphics& g);

    // Taken once by the layer's paint: a whole-layer invalidation outside scroll mode
    // cleared the image, so the layer renders everything, not just the dirty band.
    bool takeRenderAll() noexcept;

    TSOUND_STORE* store = nullptr;
    int32_t prev_offset = 0;
    int32_t next_offset = 0;
    int32_t offset = 0;
    float zoom_start = 0.0f;
    float zoom_end = 1.0f;
    uint8_t scroll = 0;
    juce::Image image;
    juce::Component* owner = nullptr;
    juce::Rectangle<int> area;
    uint8_t resizing = 0;

private:
    juce::Rectangle<int> render_area;   // cleared since the last paint, still to render
    uint8_t render_all = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIV_KH)
};
