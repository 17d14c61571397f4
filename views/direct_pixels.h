// Reaching the pixels of the image a software graphics context draws on, for the views
// that write many small spans or composite large cached images every frame: through the
// context each span pays for the rasteriser, and each cached image for a per-pixel loop
// built for every pixel format and stride at once. The writes here are the software
// renderer's own pixel operations, so the picture stays the one the context would give.
// Where the image cannot be reached (another renderer, a transform beyond a whole-pixel
// translation, a clip that is not a list of rectangles, an image without colour), callers
// go through the Graphics context as before.
// Message thread only (or the OpenGL render thread under the message-manager lock), for
// the life of one paint call: a target must not outlive the context's current state.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>
#include <optional>

struct TDIRECT_TARGET
{
    std::optional<juce::Image::BitmapData> bitmap;   // set when the image is reached
    juce::RectangleList<int> clip;                   // image coordinates, inside the image
    juce::Point<int> origin;                         // user to image coordinates
    int fill_alpha = 255;                            // the context's current colour's alpha
};

// Reaches g's image, its clip limited to `area` (user coordinates). Leaves the target's
// bitmap empty when the image cannot be reached; an empty clip is reached and draws nothing.
void reachDirectTarget (juce::Graphics& g, juce::Rectangle<int> area, TDIRECT_TARGET& target);

// Graphics::drawImageAt (image, x, y) as the software renderer draws it: an ARGB image,
// at the current colour's opacity, blended straight into the target's pixels by the
// renderer's own formula (exactly its pixels; at full opacity four pixels at a time, and
// fully transparent source pixels passed over, as they change nothing); through g where
// the target cannot be reached, or at a partial opacity under a clip of several rectangles.
void drawImageAtDirect (juce::Graphics& g, const juce::Image& image, int x, int y);

// Graphics::drawImageTransformed (image, t) for an ARGB image under a transform that only
// scales and moves it (no rotation or shear), at the context's medium resampling quality,
// when the image lands on whole pixels and the clip is one rectangle: the renderer's own
// bilinear resampling and blend (exactly its pixels), with the work each row repeats done
// once per row. False (and nothing drawn) when these do not hold: draw through g then.
bool drawImageTransformedDirect (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& t);

// The transform from g's user space to the pixels of its image, when g is a software
// context; nothing for another renderer. Views that keep a picture of their own in the
// target's pixels key it on this.
std::optional<juce::AffineTransform> softwareTransform (juce::Graphics& g);

// Graphics::fillRect (area) with each colour in turn, as the software renderer blends them
// (each channel of the premultiplied colour: min (255, c + (d x (256 - alpha) >> 8))): in one
// pass through a table per channel, as the result of each fill depends on the pixel alone.
// Through g where the target cannot be reached. Leaves g's colour as it found it or at the
// last colour.
void fillRectInTurnDirect (juce::Graphics& g, juce::Rectangle<int> area, std::initializer_list<juce::Colour> colours);

// Graphics::drawImageTransformed (image, t) for an ARGB image that is mostly transparent,
// under any transform beyond a move: the renderer's own filler over the renderer's own
// coverage, row by row, but a run of the coverage whose source pixels (with room for the
// resampling) are all transparent is passed over, as blending nothing changes no pixel.
// False (and nothing drawn) where g is not a software context: draw through g then.
bool drawSparseImageTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& t);

// One channel of a premultiplied source blended over a target value, as the software
// renderer's PixelRGB / PixelARGB::blend does it: min (255, s + (d (256 - alpha)) >> 8).
inline uint8_t blendedChannel (uint32_t source, uint32_t sourceAlpha, uint32_t target) noexcept
{
    return (uint8_t) juce::jmin (255u, source + ((target * (256u - sourceAlpha)) >> 8));
}

// The colour a fill of `top` leaves on a pixel of the opaque colour `base`, as the software
// renderer blends it: filling with it gives the same pixels as filling with `base`, then `top`.
juce::Colour colourOverOpaque (juce::Colour top, juce::Colour base) noexcept;

// Graphics::fillRect (area) in this colour on an image of its own (no clip, no transform),
// as the software renderer blends a solid colour over whole pixels: per channel
// min (255, c + (d (256 - alpha) >> 8)) with the colour premultiplied. RGB or ARGB images;
// the area is held to the image.
void fillRectDirect (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);
// Graphics::fillRect (r) in an opaque colour (the one the context has just been given) as
// the software renderer fills it, each pixel replaced by the colour's bytes, the rows
// written as runs of those bytes rather than pixel by pixel. False (nothing drawn) for a
// colour that is not opaque or an image that cannot be reached: fill through g then.
bool fillOpaqueRectDirect (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour colour);
