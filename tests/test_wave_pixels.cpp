// The waveform layer's direct pixel writer against the Graphics path it replaces: the same
// spans, colours, origins and clips drawn both ways over the same picture must give the
// same pixels (within 2 per channel), and the whole layer must look the same either way.
#include <gtest/gtest.h>

#include "tests/wave_fixture.h"
#include "views/wave_pixels.h"

#include <cstring>
#include <random>

namespace
{
    constexpr int TOLERANCE = 2;

    // A picture that is not flat, so a blend against the wrong pixel shows.
    juce::Image noisyImage (juce::Image::PixelFormat format, int width, int height)
    {
        juce::Image image (format, width, height, false, juce::SoftwareImageType());
        std::mt19937 random (7);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) random(), (juce::uint8) random(), (juce::uint8) random(),
                                                      format == juce::Image::ARGB ? (juce::uint8) (128 + random() % 128) : (juce::uint8) 255));
        return image;
    }

    // Pixels of a and b that differ by more than the tolerance in any channel.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += sameColour (a.getPixelAt (x, y), b.getPixelAt (x, y), TOLERANCE) ? 0 : 1;
        return count;
    }

    int changedPixels (const juce::Image& before, const juce::Image& after)
    {
        return differingPixels (before, after);
    }

    enum class TCLIP { none, rectangle, withHole, path };

    struct TSPAN_CASE
    {
        const char* name;
        juce::Image::PixelFormat format;
        uint32_t colour;
        juce::Point<int> origin;
        TCLIP clip;
        bool direct;   // the image is reached directly
        bool queued;   // spans and rows queued, written at the flush (where it can be)
    };

    // Spans over a 24-column strip: fractional ends, ends in one row, empty and reversed
    // spans, spans beyond the image on both sides, a full-height one.
    void spans (std::vector<float>& tops, std::vector<float>& bottoms)
    {
        const float table[][2] = {
            { 2.3f, 9.7f }, { 2.0f, 9.0f }, { 4.25f, 4.75f }, { 5.1f, 5.2f }, { 6.0f, 6.0f }, { 8.0f, 3.0f },
            { -5.5f, 3.6f }, { 15.2f, 40.0f }, { -10.0f, 40.0f }, { 0.5f, 19.5f }, { 7.999f, 8.001f }, { 1.0f, 2.0f },
            { 3.3f, 3.9f }, { 10.6f, 17.4f }, { 11.0f, 12.5f }, { 0.0f, 20.0f }, { 9.5f, 10.5f }, { 13.7f, 18.2f },
            { 2.2f, 2.21f }, { 18.9f, 19.99f }, { 4.5f, 15.5f }, { 6.01f, 14.99f }, { 1.5f, 1.75f }, { 12.0f, 13.0f },
        };
        for (const auto& s : table)
        {
            tops.push_back (s[0]);
            bottoms.push_back (s[1]);
        }
    }

    // Draws the spans through a writer on a fresh noisy image; the writer's directness is
    // returned through `direct`.
    juce::Image drawSpans (const TSPAN_CASE& c, bool allowDirect, bool& direct)
    {
        auto image = noisyImage (c.format, 30, 20);
        juce::Graphics g (image);
        g.setOrigin (c.origin);
        if (c.clip == TCLIP::rectangle)
            g.reduceClipRegion (2, 3, 17, 12);
        if (c.clip == TCLIP::withHole)
        {
            g.reduceClipRegion (1, 1, 20, 17);
            g.excludeClipRegion ({ 6, 6, 5, 4 });
        }
        if (c.clip == TCLIP::path)
        {
            juce::Path p;
            p.addEllipse (2.0f, 2.0f, 18.0f, 15.0f);
            g.reduceClipRegion (p);
        }
        std::vector<float> tops, bottoms;
        spans (tops, bottoms);
        TWAVE_QUEUE queue;
        WAVE_PIXELS pixels (g, { -2, 0, 40, 20 }, allowDirect);
        direct = pixels.isDirect();
        if (c.queued)
            pixels.queueInto (queue);
        pixels.setColour (juce::Colour (c.colour));
        pixels.fillColumns (-1, (int) tops.size(), tops.data(), bottoms.data());
        // A second colour over the first, as the stroke and fill parts come one after the other.
        pixels.setColour (juce::Colour (c.colour).withRotatedHue (0.4f).withMultipliedAlpha (0.5f));
        pixels.fillColumns (3, 10, tops.data() + 5, bottoms.data() + 5);
        // Rows as the full-scale lines, then opaque spans that hide part of what came before
        // (in the queue they are not drawn under it), then translucent ones over those.
        pixels.setColour (juce::Colour (0xFF40C0FF));
        pixels.fillRect ({ -3, 7, 40, 1 });
        pixels.fillRect ({ 0, 12, 10, 2 });
        const std::vector<float> coverTops { 3.5f, 2.0f, 4.2f, 6.0f, 1.0f, 5.5f, 2.25f, 0.0f },
                                 coverBottoms { 14.5f, 15.0f, 9.8f, 16.6f, 6.0f, 12.0f, 17.75f, 20.0f };
        pixels.setColour (juce::Colour (0xFF802040));
        pixels.fillColumns (4, 8, coverTops.data(), coverBottoms.data());
        pixels.setColour (juce::Colour (0x6020FF20));
        pixels.fillColumns (6, 6, coverTops.data() + 1, coverBottoms.data() + 2);
        pixels.flush();
        return image;
    }
}

TEST (WavePixels, DirectSpansMatchTheGraphicsPath)
{
    const TSPAN_CASE cases[] = {
        { "RGB opaque",                  juce::Image::RGB,  0xFFE0A020, {}, TCLIP::none, true, false },
        { "RGB translucent",             juce::Image::RGB,  0x80309FE0, {}, TCLIP::none, true, false },
        { "ARGB opaque",                 juce::Image::ARGB, 0xFF20E0A0, {}, TCLIP::none, true, false },
        { "ARGB translucent",            juce::Image::ARGB, 0x5AF03070, {}, TCLIP::none, true, false },
        { "RGB moved origin",            juce::Image::RGB,  0xC0A0F040, { 3, -2 }, TCLIP::none, true, false },
        { "ARGB moved origin, clipped",  juce::Image::ARGB, 0xC0A0F040, { -4, 5 }, TCLIP::rectangle, true, false },
        { "RGB clip with a hole",        juce::Image::RGB,  0x90FF8000, { 1, 1 }, TCLIP::withHole, true, false },
        { "ARGB clip with a hole",       juce::Image::ARGB, 0xFF0080FF, {}, TCLIP::withHole, true, false },
        { "RGB path clip (falls back)",  juce::Image::RGB,  0xA0FFFFFF, {}, TCLIP::path, false, false },
        { "RGB queued",                  juce::Image::RGB,  0xFFE0A020, {}, TCLIP::none, true, true },
        { "ARGB queued, translucent",    juce::Image::ARGB, 0x5AF03070, {}, TCLIP::none, true, true },
        { "RGB queued, moved, clipped",  juce::Image::RGB,  0xC0A0F040, { 3, -2 }, TCLIP::rectangle, true, true },
        { "RGB queue refused by a hole", juce::Image::RGB,  0xFF0080FF, { 1, 1 }, TCLIP::withHole, true, true },
    };
    for (const auto& c : cases)
    {
        bool direct = false, viaGraphics = true;
        const auto reference = drawSpans (c, false, viaGraphics);
        const auto written = drawSpans (c, true, direct);
        EXPECT_FALSE (viaGraphics) << c.name;
        EXPECT_EQ (direct, c.direct) << c.name;
        EXPECT_EQ (differingPixels (written, reference), 0) << c.name;
        EXPECT_GT (changedPixels (noisyImage (c.format, 30, 20), reference), 50) << c.name << ": the spans must draw something";
    }
}

TEST (WavePixels, WideSpansBlendExactlyAsNarrowOnes)
{
    // Many columns of one colour are blended through tables of the colour (its partly
    // covered rows, and the full rows of a translucent colour); a column at a time they are
    // blended pixel by pixel. Every byte must agree, over a noisy picture (all byte values),
    // for both pixel formats and a clip of two pieces.
    const uint32_t colours[] = { 0x80309FE0, 0x01FFFFFF, 0xFEFF0000, 0x5AF03070, 0xFFE0A020 };
    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
        for (const auto colour : colours)
        {
            constexpr int width = 160, height = 60;
            std::vector<float> tops, bottoms;
            std::mt19937 random (11);
            std::uniform_real_distribution<float> row (-5.0f, 55.0f), length (0.0f, 30.0f);
            for (int i = 0; i < width; ++i)
            {
                tops.push_back (row (random));
                bottoms.push_back (tops.back() + (i % 9 == 0 ? -1.0f : length (random)));
            }
            juce::Image images[2];
            for (int wide = 0; wide < 2; ++wide)
            {
                images[wide] = noisyImage (format, width, height);
                juce::Graphics g (images[wide]);
                g.excludeClipRegion ({ 50, 10, 20, 70 });
                WAVE_PIXELS pixels (g, { 0, 0, width, height });
                ASSERT_TRUE (pixels.isDirect());
                pixels.setColour (juce::Colour (colour));
                if (wide != 0)
                    pixels.fillColumns (0, width, tops.data(), bottoms.data());
                else
                    for (int i = 0; i < width; ++i)
                        pixels.fillColumns (i, 1, tops.data() + i, bottoms.data() + i);
            }
            const juce::Image::BitmapData a (images[0], juce::Image::BitmapData::readOnly), b (images[1], juce::Image::BitmapData::readOnly);
            int differing = 0;
            for (int y = 0; y < height; ++y)
                differing += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (width * a.pixelStride)) != 0 ? 1 : 0;
            EXPECT_EQ (differing, 0) << juce::String::toHexString ((int) colour) << (format == juce::Image::RGB ? " RGB" : " ARGB");
            if ((colour >> 24) > 8)
                EXPECT_GT (changedPixels (noisyImage (format, width, height), images[1]), 1500);
        }
}

TEST (WavePixels, AnEmptyClipDrawsNothing)
{
    auto image = noisyImage (juce::Image::RGB, 16, 16);
    const auto before = image.createCopy();
    {
        juce::Graphics g (image);
        g.reduceClipRegion (4, 4, 0, 0);
        WAVE_PIXELS pixels (g, { 0, 0, 16, 16 });
        pixels.setColour (juce::Colours::red);
        const float tops[] = { 0.0f, 0.0f, 0.0f }, bottoms[] = { 16.0f, 16.0f, 16.0f };
        pixels.fillColumns (3, 3, tops, bottoms);
    }
    EXPECT_EQ (differingPixels (image, before), 0);
}

TEST (WavePixels, LayerDrawsTheSamePictureDirectAndThroughGraphics)
{
    // The layers view of four dense traces (about 40 samples per pixel), stroke and fill,
    // opaque and translucent strokes; a full repaint and a band, into RGB and ARGB images.
    struct Case { const char* name; juce::Image::PixelFormat format; bool full; uint8_t stroke_alpha; uint8_t fill; };
    const Case cases[] = {
        { "RGB full, opaque stroke",        juce::Image::RGB,  true,  255, 1 },
        { "ARGB full, opaque stroke",       juce::Image::ARGB, true,  255, 1 },
        { "RGB full, translucent stroke",   juce::Image::RGB,  true,  150, 1 },
        { "RGB band, stroke only",          juce::Image::RGB,  false, 255, 0 },
    };
    for (const auto& c : cases)
    {
        TWAVE_RIG rig (4);
        for (int p = 0; p < 4; ++p)
        {
            rig.s.slots[p].in_use = 1;
            rig.s.slots[p].enabled = 1;
            const double hz = 300.0 * (p + 1);
            const float amplitude = 0.3f + 0.15f * (float) p;
            rig.write (1 + p, 2, 24000, [=] (int i) { return amplitude * (float) std::sin (6.283185307179586 * hz * i / 44100.0); });
        }
        rig.place (120, 90, 4800.0);
        rig.s.view.setMode (1);
        rig.s.paint_mode.fill = c.fill;
        for (int p = 0; p < 4; ++p)
        {
            auto& stroke = rig.s.skin_main.stroke[rig.s.currentGroup() * GROUP_SIZE + p];
            stroke = (stroke & 0x00FFFFFFu) | ((uint32_t) c.stroke_alpha << 24);
        }

        juce::Image images[2];
        for (int direct = 0; direct < 2; ++direct)
        {
            rig.layer.direct_pixels = (uint8_t) direct;
            images[direct] = noisyImage (c.format, 120, 90);
            juce::Graphics g (images[direct]);
            rig.s.redraw_waves = c.full ? 1 : 0;
            if (! c.full)
                rig.record->dirty_region.dirty.add ({ 40, 0, 30, 90 });
            rig.layer.paint (g);
        }
        EXPECT_EQ (differingPixels (images[1], images[0]), 0) << c.name;
        const auto background = rig.s.skin_main.getColour (COLOUR_BACKGROUND);
        const int traced = countPixels (images[1], { 40, 0, 30, 90 }, [&] (juce::Colour p) { return ! sameColour (p, background, 8); });
        EXPECT_GT (traced, 300) << c.name << ": the traces must be drawn";
    }
}
