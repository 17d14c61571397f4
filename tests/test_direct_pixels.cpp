// The direct image composite against the renderer's own drawImageAt: the same image, opacity,
// origin and clip drawn both ways over the same picture must give exactly the same pixels;
// and the overlay's buffered image must show what the framework's buffered image shows.
#include <gtest/gtest.h>

#include "views/buffered_image.h"
#include "views/direct_pixels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <random>
#include <vector>

namespace
{
    // A picture that is not flat; ARGB pictures get translucent and fully transparent pixels
    // (runs of them, as the overlay has) and opaque ones.
    juce::Image noisyPicture (juce::Image::PixelFormat format, int width, int height, unsigned seed)
    {
        // The picture starts cleared to transparent black, and the skipped ARGB columns keep that.
        // Its software image type keeps the pixels in memory, where both drawing paths can reach
        // them.
        juce::Image image (format, width, height, true, juce::SoftwareImageType());
        // A fixed seed gives the same picture on every call with the same arguments. The tests
        // rely on this: they call it again to get the unpainted picture back for their "must show"
        // checks.
        std::mt19937 random (seed);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // For ARGB, kind 0 or 1 (a third of pixels) gives alpha 0, kind 2 gives opaque,
                // and kinds 3 to 5 draw a translucent alpha in 1..254. RGB pictures are always
                // opaque.
                const int kind = (int) (random() % 6);
                const juce::uint8 alpha = format != juce::Image::ARGB ? 255
                                        : kind < 2 ? 0 : kind == 2 ? 255 : (juce::uint8) (1 + random() % 254);
                // Columns 5-9, 20-24, 35-39 and so on are left cleared; for example x = 7 gives 7
                // / 5 = 1, and 1 % 3 == 1.
                if (format == juce::Image::ARGB && (x / 5) % 3 == 1)
                    continue;   // transparent runs
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) random(), (juce::uint8) random(), (juce::uint8) random(), alpha));
            }
        return image;
    }

    // Counts the pixels whose packed ARGB values differ, over the size of a; b must be at least as
    // large. Every caller passes two pictures of the same size, and 0 means identical.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt (x, y).getARGB() == b.getPixelAt (x, y).getARGB() ? 0 : 1;
        return count;
    }

    // The origin is applied before the clip, so the clip rectangles, the ellipse and the point at
    // are all in the shifted coordinates.
    struct TCOMPOSITE_CASE
    {
        const char* name;
        juce::Image::PixelFormat target;
        float opacity;
        juce::Point<int> origin, at;
        std::vector<juce::Rectangle<int>> clip;   // none: the whole picture
        bool ellipse = false;                     // a clip to a path instead
    };

    // Both the direct and the renderer run start from the same 41 x 29 picture with seed 3, so any
    // difference comes from the image draw alone.
    juce::Image composite (const TCOMPOSITE_CASE& c, const juce::Image& source, bool direct)
    {
        auto image = noisyPicture (c.target, 41, 29, 3);
        juce::Graphics g (image);
        // Set before the clip is reduced, so a clip rectangle at (2, 3) under origin (3, -2)
        // covers the picture's pixels from (5, 1).
        g.setOrigin (c.origin);
        if (! c.clip.empty())
        {
            juce::RectangleList<int> list;
            for (const auto& r : c.clip)
                list.add (r);
            g.reduceClipRegion (list);
        }
        if (c.ellipse)
        {
            juce::Path p;
            p.addEllipse (2.0f, 2.0f, 30.0f, 22.0f);
            // When a case also has rectangles, the ellipse is intersected with them. Its curved
            // edge gives a clip of partial coverage rather than whole pixels.
            g.reduceClipRegion (p);
        }
        // Images are drawn with the context's current opacity, which here is this colour's alpha;
        // the black itself is never painted.
        g.setColour (juce::Colours::black.withAlpha (c.opacity));
        if (direct)
            drawImageAtDirect (g, source, c.at.x, c.at.y);
        else
            g.drawImageAt (source, c.at.x, c.at.y);
        return image;
    }
}

// Each case is drawn twice and must match pixel for pixel. The second check needs over 100 of the
// 1189 pixels to change, so that a draw which did nothing on both sides cannot pass.
TEST (DirectPixels, ImageCompositeMatchesTheRenderer)
{
    // 37 columns: the four-pixel steps end with a tail of one.
    const auto source = noisyPicture (juce::Image::ARGB, 37, 23, 11);
    // A clip of two rectangles around a hole, as an overlapping window leaves it.
    const std::vector<juce::Rectangle<int>> aroundHole { { 1, 1, 36, 6 }, { 1, 7, 5, 19 }, { 15, 7, 22, 19 } };
    // With "beyond the edges", the 37 x 23 image at (-7, 12) spans x -7..30 and y 12..35, so it is
    // cut on the left and the bottom. The alpha 253 and 254 cases come from 0.993 * 255 = 253.2
    // and 0.997 * 255 = 254.2. The clip around a hole leaves x 6..15, y 7..26 undrawn.
    const TCOMPOSITE_CASE cases[] = {
        { "RGB, full opacity",               juce::Image::RGB,  1.0f,   {}, { 2, 1 }, {} },
        { "ARGB, full opacity",              juce::Image::ARGB, 1.0f,   {}, { 2, 1 }, {} },
        { "RGB, half opacity",               juce::Image::RGB,  0.5f,   {}, { 0, 0 }, {} },
        { "ARGB, a quarter",                 juce::Image::ARGB, 0.25f,  {}, { 3, 4 }, {} },
        { "RGB, alpha 253",                  juce::Image::RGB,  0.993f, {}, { 1, 2 }, {} },
        { "RGB, alpha 254",                  juce::Image::RGB,  0.997f, {}, { 1, 2 }, {} },
        { "RGB, a third, clipped",           juce::Image::RGB,  0.33f,  { 3, -2 }, { 1, 1 }, { { 2, 3, 27, 19 } } },
        { "ARGB, 0.6 around a hole (g)",     juce::Image::ARGB, 0.6f,   { -2, 1 }, { 4, 0 }, { { 1, 1, 36, 6 }, { 1, 7, 5, 19 }, { 15, 7, 22, 19 } } },
        { "RGB, transparent colour",         juce::Image::RGB,  0.0f,   {}, { 1, 2 }, {} },
        { "RGB, beyond the edges",           juce::Image::RGB,  1.0f,   {}, { -7, 12 }, {} },
        { "RGB moved origin, clipped",       juce::Image::RGB,  1.0f,   { 3, -2 }, { 1, 1 }, { { 2, 3, 27, 19 } } },
        { "ARGB moved origin, around a hole", juce::Image::ARGB, 1.0f,  { -2, 1 }, { 4, 0 }, aroundHole },
        { "RGB path clip (through g)",       juce::Image::RGB,  1.0f,   {}, { 2, 2 }, {}, true },
    };
    for (const auto& c : cases)
    {
        const auto reference = composite (c, source, false);
        const auto written = composite (c, source, true);
        EXPECT_EQ (differingPixels (written, reference), 0) << c.name;
        // At opacity 0 nothing should change, so only the equality check applies.
        if (c.opacity > 0.0f)
            EXPECT_GT (differingPixels (noisyPicture (c.target, 41, 29, 3), reference), 100) << c.name << ": the image must show";
    }
}

namespace
{
    // A layer like the overlay: not opaque, a few lines and boxes over nothing.
    struct TMARKS : juce::Component
    {
        // Moves the bar and the second line of text sideways between paints, so each repaint draws
        // ink in new places.
        int shift = 0;
        void paint (juce::Graphics& g) override
        {
            // Translucent colours, so the marks blend with the noise instead of covering it.
            g.setColour (juce::Colour (0xC040FF80));
            g.fillRect (10 + shift, 0, 2, getHeight());
            g.setColour (juce::Colour (0x80FF2040));
            // A fractional rectangle with a 1.5 pixel stroke gives antialiased edges of partial
            // coverage.
            g.drawRect (juce::Rectangle<float> (30.5f, 12.25f, 60.0f, 25.5f), 1.5f);
            g.setColour (juce::Colours::white);
            g.drawText ("-6.02", 40, 40, 50, 14, juce::Justification::left);
            // Wide, tall and deep glyphs, moved with the marks: their ink must be found again.
            g.setFont (juce::Font (17.0f, juce::Font::bold | juce::Font::italic));
            // Drawn at 60 + shift, so this text moves with the bar. Its bold italic glyphs reach
            // past the 24 pixel line box.
            g.drawText (juce::String::fromUTF8 ("W\xc3\x85j@g|"), 60 + shift, 2, 60, 24, juce::Justification::left);
        }
    };

    // The layer over a noisy RGB picture, through its buffered image: painted whole, then
    // moved and repainted in a part only.
    enum class TBUFFER { framework, ours, ours_tracking_ink };

    // The target picture is never cleared between the three paints, so it holds all three
    // composites. Each of the three caches must therefore give the same cached image at every
    // step.
    juce::Image showMarks (TBUFFER buffer, int invalidWidth = 20)
    {
        TMARKS marks;
        // Not opaque, so the cache keeps transparent pixels around the marks and the noise shows
        // through them.
        marks.setOpaque (false);
        // The bounds are set before a cache is installed or painted, so the cache has a 120 x 60
        // area to fill.
        marks.setBounds (0, 0, 120, 60);
        if (buffer == TBUFFER::ours)
            BUFFERED_IMAGE::install (marks);
        else if (buffer == TBUFFER::ours_tracking_ink)
            BUFFERED_IMAGE::installTrackingInk (marks);
        else
            marks.setBufferedToImage (true);
        auto image = noisyPicture (juce::Image::RGB, 120, 60, 5);
        {
            juce::Graphics g (image);
            marks.getCachedComponentImage()->paint (g);
        }
        marks.shift = 4;
        // Only the left part is marked invalid. With width 20, the bar's old and new places (x 10
        // and 14) are repainted, while the text at x 60 and beyond keeps its cached old position.
        // Width 120 repaints everything.
        marks.getCachedComponentImage()->invalidate ({ 0, 0, invalidWidth, 60 });
        {
            juce::Graphics g (image);
            marks.getCachedComponentImage()->paint (g);
        }
        // Moved back and painted whole: what the earlier paints drew must be gone.
        marks.shift = 30;
        // With shift 30 the bar sits at x 40 and the moved text at x 90, away from both earlier
        // places.
        marks.getCachedComponentImage()->invalidateAll();
        juce::Graphics g (image);
        marks.getCachedComponentImage()->paint (g);
        return image;
    }
}

// Uses the same five invalid widths for all three caches. Over 200 pixels must differ from the
// bare noise, so the marks are really drawn.
TEST (OverlayBufferedImage, ShowsWhatTheFrameworksBufferedImageShows)
{
    // Parts invalidated along tile edges and across them, as thin as a pixel.
    for (const int invalidWidth : { 20, 16, 1, 45, 120 })
    {
        const auto reference = showMarks (TBUFFER::framework, invalidWidth);
        EXPECT_EQ (differingPixels (showMarks (TBUFFER::ours, invalidWidth), reference), 0) << invalidWidth;
        EXPECT_EQ (differingPixels (showMarks (TBUFFER::ours_tracking_ink, invalidWidth), reference), 0) << invalidWidth;
        EXPECT_GT (differingPixels (noisyPicture (juce::Image::RGB, 120, 60, 5), reference), 200);
    }
}

namespace
{
    // direct holds what the test expects: whether the direct draw takes this case instead of
    // leaving it to the renderer.
    struct TRESAMPLE_CASE
    {
        const char* name;
        juce::Image::PixelFormat target;
        float opacity;
        juce::AffineTransform transform;
        juce::Rectangle<int> clip;   // empty: the whole picture
        juce::Point<int> origin;
        bool direct;                 // drawn straight into the pixels
    };

    // drawnDirectly is false whenever direct is false, because the direct call is then skipped.
    // Otherwise the direct draw's return decides. On false the renderer draws instead, so the
    // image is drawn exactly once either way.
    juce::Image resample (const TRESAMPLE_CASE& c, const juce::Image& source, bool direct, bool& drawnDirectly)
    {
        auto image = noisyPicture (c.target, 160, 120, 9);
        juce::Graphics g (image);
        g.setOrigin (c.origin);
        if (! c.clip.isEmpty())
            g.reduceClipRegion (c.clip);
        g.setColour (juce::Colours::black.withAlpha (c.opacity));
        // Both this and the colour's alpha set the context's opacity to c.opacity.
        g.setOpacity (c.opacity);
        drawnDirectly = direct && drawImageTransformedDirect (g, source, c.transform);
        if (! drawnDirectly)
            g.drawImageTransformed (source, c.transform, false);
        return image;
    }
}

TEST (DirectPixels, ResampledImageMatchesTheRenderer)
{
    // A spectrogram-like image: 13 columns of 40 rows, stretched over the picture as the
    // four orientations and the zoom place it.
    const auto source = noisyPicture (juce::Image::ARGB, 13, 40, 21);
    // Maps the source's corners (0,0), (0,40) and (13,40) onto the rectangle d. With flip, x = 0
    // goes to d's right side and x = 13 to its left, so the columns are mirrored while the rows
    // keep their order. For d = {0, 0, 160, 120} without flip, x is scaled by 160 / 13 ≈ 12.3 and
    // y by 3.
    const auto fit = [] (juce::Rectangle<float> d, bool flip)
    {
        return flip ? juce::AffineTransform::fromTargetPoints (0.0f, 0.0f, d.getRight(), d.getY(), 0.0f, 40.0f, d.getRight(), d.getBottom(), 13.0f, 40.0f, d.getX(), d.getBottom())
                    : juce::AffineTransform::fromTargetPoints (0.0f, 0.0f, d.getX(), d.getY(), 0.0f, 40.0f, d.getX(), d.getBottom(), 13.0f, 40.0f, d.getRight(), d.getBottom());
    };
    // The last field expects the direct path for every case except the two marked "through g". In
    // those, the renderer must draw the case instead.
    const TRESAMPLE_CASE cases[] = {
        { "RGB stretched, full opacity",       juce::Image::RGB,  1.0f,  fit ({ 0, 0, 160, 120 }, false), {}, {}, true },
        { "ARGB stretched, half opacity",      juce::Image::ARGB, 0.5f,  fit ({ 0, 0, 160, 120 }, false), {}, {}, true },
        { "RGB mirrored (H inverted), 0.3",    juce::Image::RGB,  0.3f,  fit ({ 0, 0, 160, 120 }, true), {}, {}, true },
        { "RGB band of columns",               juce::Image::RGB,  0.5f,  fit ({ 0, 0, 160, 120 }, false), { 37, 0, 26, 120 }, {}, true },
        { "ARGB band, moved origin",           juce::Image::ARGB, 0.8f,  fit ({ 0, 0, 150, 110 }, false), { 20, 10, 31, 90 }, { 5, 4 }, true },
        { "RGB zoomed beyond the picture",     juce::Image::RGB,  1.0f,  fit ({ -160, 0, 416, 120 }, false), {}, {}, true },
        { "RGB three columns wide",            juce::Image::RGB,  0.5f,  fit ({ 0, 0, 160, 120 }, false), { 20, 0, 3, 120 }, {}, true },
        { "RGB shrunk",                        juce::Image::RGB,  1.0f,  fit ({ 10, 5, 9, 30 }, false), {}, {}, true },
        { "RGB fractional sides",              juce::Image::RGB,  1.0f,  fit ({ 0.5f, 0, 159.25f, 120 }, false), {}, {}, true },
        { "ARGB fractional sides, clipped",    juce::Image::ARGB, 0.6f,  fit ({ 10.3f, 0, 120.4f, 120 }, true), { 12, 4, 100, 80 }, {}, true },
        { "RGB fractional top (through g)",    juce::Image::RGB,  1.0f,  fit ({ 0, 0.5f, 160, 119 }, false), {}, {}, false },
        { "RGB turned (through g)",            juce::Image::RGB,  1.0f,  juce::AffineTransform::rotation (0.3f).scaled (4.0f), {}, {}, false },
    };
    for (const auto& c : cases)
    {
        // viaGraphics starts true so that the check below proves resample wrote false for the run
        // that skips the direct path.
        bool viaGraphics = true, direct = false;
        const auto reference = resample (c, source, false, viaGraphics);
        const auto written = resample (c, source, true, direct);
        EXPECT_FALSE (viaGraphics) << c.name;
        EXPECT_EQ (direct, c.direct) << c.name;
        EXPECT_EQ (differingPixels (written, reference), 0) << c.name;
        // More than 20 of the 19200 pixels must change, so the stretched image is really visible.
        EXPECT_GT (differingPixels (noisyPicture (c.target, 160, 120, 9), reference), 20) << c.name << ": the image must show";
    }
}

// The renderer fills the three colours one after another, and the direct call gets them together
// in that order. Blending is not commutative, so the order has to match.
TEST (DirectPixels, FillsInTurnGiveTheRenderersPixels)
{
    // Translucent and opaque colours in turn over RGB and ARGB pictures, under a clip of one
    // rectangle, of several, and moved by an origin.
    const juce::Colour colours[] = { juce::Colour (0x80336699), juce::Colour (0xAA202020), juce::Colour (0x01FFFFFF) };
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (int clipCase = 0; clipCase < 3; ++clipCase)
        {
            // createCopy gives a picture with its own pixels; a plain juce::Image copy would share
            // pixel data with the reference.
            auto reference = noisyPicture (format, 90, 70, 11);
            auto written = reference.createCopy();
            const auto draw = [&] (juce::Image& image, bool direct)
            {
                juce::Graphics g (image);
                if (clipCase == 1)
                {
                    // Two rectangles with a gap at x 40..50. The fill area x 3..83, y 4..64
                    // crosses both of them and the gap.
                    juce::RectangleList<int> clip ({ 0, 0, 40, 70 });
                    clip.add ({ 50, 10, 30, 30 });
                    g.reduceClipRegion (clip);
                }
                if (clipCase == 2)
                    g.setOrigin ({ 7, 5 });
                const juce::Rectangle<int> area (3, 4, 80, 60);
                if (direct)
                    fillRectInTurnDirect (g, area, { colours[0], colours[1], colours[2] });
                else
                    for (const auto& c : colours)
                    {
                        g.setColour (c);
                        g.fillRect (area);
                    }
            };
            draw (reference, false);
            draw (written, true);
            EXPECT_EQ (differingPixels (written, reference), 0) << (int) format << " clip " << clipCase;
            // Over 1000 of the 6300 pixels must change, so the fills are really visible.
            EXPECT_GT (differingPixels (noisyPicture (format, 90, 70, 11), reference), 1000);
        }
}

TEST (DirectPixels, SparseImageTransformedGivesTheRenderersPixels)
{
    // A trail of dots as the correlation meter leaves it: a few pixels, some on the edges
    // and corners, most of the image transparent.
    juce::Image dots (juce::Image::ARGB, 64, 64, true);
    // Dots on three corners, one edge and around the centre, where rounding in the transform is
    // most likely to move them.
    const juce::Point<int> at[] = { { 0, 0 }, { 63, 63 }, { 0, 40 }, { 31, 32 }, { 32, 32 }, { 50, 7 }, { 63, 0 } };
    for (size_t i = 0; i < std::size (at); ++i)
        dots.setPixelAt (at[i].x, at[i].y, juce::Colour ((uint8_t) 200, (uint8_t) (40 * i), (uint8_t) 90, (uint8_t) (255 - 30 * i)));
    // An empty image and a full noisy image go through the same cases. The sparse draw may take
    // them or return false, and either way the pixels must match the renderer's.
    juce::Image empty (juce::Image::ARGB, 64, 64, true);
    const auto noisy = noisyPicture (juce::Image::ARGB, 64, 64, 17);

    struct Case { const char* name; float scale; float opacity; int clip; };
    const Case cases[] = {
        { "turned, zoomed out",    0.25f, 1.0f, 0 },
        { "turned",                1.0f,  1.0f, 0 },
        { "turned, zoomed in",     2.5f,  1.0f, 1 },
        { "turned, zoomed in most", 4.0f, 0.6f, 2 },
    };
    const juce::Image* images[] = { &dots, &empty, &noisy };
    for (const auto* image : images)
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
            for (const auto& c : cases)
            {
                // Turns the image 45 degrees about its centre, scales it about the centre, then
                // moves the centre to (40, 45). At scale 4 the 64 pixel image spans 256 pixels,
                // far past the 80 x 90 target.
                const auto t = juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 0.25f, 32.0f, 32.0f)
                                   .scaled (c.scale, c.scale, 32.0f, 32.0f)
                                   .translated (40.0f - 32.0f, 45.0f - 32.0f);
                const auto draw = [&] (juce::Image& target, bool sparse)
                {
                    juce::Graphics g (target);
                    if (c.clip == 1)
                    {
                        juce::RectangleList<int> clip ({ 0, 0, 45, 90 });
                        clip.add ({ 50, 20, 30, 50 });
                        g.reduceClipRegion (clip);
                    }
                    if (c.clip == 2)
                    {
                        juce::Path p;
                        p.addEllipse (5.0f, 8.0f, 70.0f, 75.0f);
                        g.reduceClipRegion (p);
                    }
                    g.setOpacity (c.opacity);
                    // The reference always goes through the renderer. The written picture falls
                    // back to it only when the sparse draw returns false.
                    if (! sparse || ! drawSparseImageTransformed (g, *image, t))
                        g.drawImageTransformed (*image, t);
                };
                auto reference = noisyPicture (format, 80, 90, 23);
                auto written = reference.createCopy();
                draw (reference, false);
                draw (written, true);
                EXPECT_EQ (differingPixels (written, reference), 0) << c.name << " format " << (int) format;
            }
}

// The first four of the 200 tops are fixed: fully transparent, opaque, half and alpha 1. The rest
// are random, and the base is always forced opaque.
TEST (DirectPixels, ColourOverOpaqueIsWhatTheTwoFillsLeave)
{
    juce::Random random (5);
    const juce::Colour fixed[] = { juce::Colour (0x00FFFFFF), juce::Colour (0xFF123456), juce::Colour (0x80FF8000), juce::Colour (0x01010101) };
    for (int i = 0; i < 200; ++i)
    {
        const auto top = i < 4 ? fixed[i] : juce::Colour ((juce::uint32) random.nextInt());
        const auto base = juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) 255);
        for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        {
            // Three by three pixels filled whole, so the centre pixel stands for them all. Both
            // the RGB and ARGB formats are checked.
            juce::Image two (format, 3, 3, true), one (format, 3, 3, true);
            {
                juce::Graphics g (two);
                g.fillAll (base);
                g.setColour (top);
                g.fillRect (0, 0, 3, 3);
            }
            {
                juce::Graphics g (one);
                // One fill with the computed colour must leave the same pixel as the base fill
                // followed by the top fill.
                g.fillAll (colourOverOpaque (top, base));
            }
            EXPECT_EQ (two.getPixelAt (1, 1), one.getPixelAt (1, 1)) << i;
        }
    }
}

TEST (DirectPixels, OpaqueRectFillMatchesTheRenderer)
{
    // Odd widths and offsets (rows of 48-byte runs and their tails), a clip of two
    // rectangles, an origin; a translucent colour is left to the renderer.
    struct Case { const char* name; juce::Image::PixelFormat format; juce::Colour colour; juce::Point<int> origin;
                  juce::Rectangle<int> rect; std::vector<juce::Rectangle<int>> clip; bool direct; };
    const juce::Colour background (0xFF262929);
    const Case cases[] = {
        { "RGB, whole picture",        juce::Image::RGB,  background, {}, { 0, 0, 41, 29 }, {}, true },
        { "RGB, odd rectangle",        juce::Image::RGB,  background, {}, { 3, 2, 35, 20 }, {}, true },
        { "ARGB, odd rectangle",       juce::Image::ARGB, juce::Colour (0xFF10A0F0), {}, { 1, 4, 37, 11 }, {}, true },
        { "RGB, two clip rectangles",  juce::Image::RGB,  background, { 2, 1 }, { -4, -3, 60, 40 }, { { 0, 0, 17, 9 }, { 20, 12, 19, 10 } }, true },
        { "translucent",               juce::Image::RGB,  juce::Colour (0x80FF0000), {}, { 0, 0, 20, 20 }, {}, false },
    };
    for (const auto& c : cases)
    {
        // Index 0 is drawn by the renderer and index 1 by the direct call, both over the same seed
        // 5 picture.
        juce::Image images[2];
        // Declared outside the loop. It stays false on the first pass, so the renderer fills
        // there. On the second pass the direct call's return decides whether the renderer fills as
        // well.
        bool drawn = false;
        for (int direct = 0; direct < 2; ++direct)
        {
            images[direct] = noisyPicture (c.format, 41, 29, 5);
            juce::Graphics g (images[direct]);
            g.setOrigin (c.origin);
            if (! c.clip.empty())
            {
                juce::RectangleList<int> list;
                for (const auto& r : c.clip)
                    list.addWithoutMerging (r);
                g.reduceClipRegion (list);
            }
            // Needed by the renderer's fillRect, which runs on the first pass and whenever the
            // direct call returns false.
            g.setColour (c.colour);
            if (direct == 1)
                drawn = fillOpaqueRectDirect (g, c.rect, c.colour);
            if (! drawn)
                g.fillRect (c.rect);
        }
        EXPECT_EQ (drawn, c.direct) << c.name;
        EXPECT_EQ (differingPixels (images[0], images[1]), 0) << c.name;
        // Over 100 of the 1189 pixels must change. This holds even for the case whose rectangle
        // runs past the picture and is cut down to the clip.
        EXPECT_GT (differingPixels (images[0], noisyPicture (c.format, 41, 29, 5)), 100) << c.name << ": the fill must draw";
    }
}
