// The repaint region: the band the write head crossed, the strip left over at a wrap, the
// frame tick's plan and the layer's paint area; and the cached image that repaints only them.
#include <gtest/gtest.h>

#include "tests/wave_fixture.h"
#include "engine/dirty_region.h"

// With empty bounds setFull adds nothing; with bounds it replaces every dirty rectangle by one
// covering the bounds and widens the band to them.
TEST (DirtyRegion, SetFullCoversTheBoundsOrNothing)
{
    TDIRTY_REGION region;
    region.setFull();
    EXPECT_TRUE (region.dirty.isEmpty());

    region.bounds = { 0, 0, 800, 300 };
    // This rectangle lies inside the bounds, so the count of one shows it is replaced, not kept
    // beside the full rectangle.
    region.dirty.add ({ 5, 5, 10, 10 });
    region.setFull();
    ASSERT_EQ (region.dirty.getNumRectangles(), 1);
    EXPECT_EQ (region.dirty.getRectangle (0), region.bounds);
    EXPECT_EQ (region.band, region.bounds);
}

TEST (DirtyRegion, TheBandFollowsTheWriteHead)
{
    const juce::Rectangle<int> wave (0, 0, 1000, 300);
    // whole asks for the whole wave area each frame; pending_before and pending_after are the wrap
    // counter before and after moveHead.
    struct Case { const char* name; float prev; float play; bool whole; uint8_t pending_before;
                  juce::Rectangle<int> band; uint8_t pending_after; bool wrap_reported; };
    const Case cases[] = {
        { "forward",                100.0f, 120.5f, false, 0, { 97, 0, 25, 300 },   0, false },
        { "standing still",         300.0f, 300.0f, false, 0, { 297, 0, 5, 300 },   0, false },
        { "wrap",                   990.0f, 10.0f,  false, 0, { 987, 0, 13, 300 },  1, true },
        { "second wrap waits",      990.0f, 10.0f,  false, 1, { 1, 2, 3, 4 },       1, false },
        { "whole area every frame", 100.0f, 120.0f, true,  0, wave,                 0, false },
    };
    for (const auto& c : cases)
    {
        TDIRTY_REGION region;
        // Sentinel values: a case that must leave band or pending_band alone shows it by keeping
        // them.
        region.band = { 1, 2, 3, 4 };
        region.pending_band = { 7, 7, 7, 7 };
        region.prev_play_x = c.prev;
        region.play_x = c.play;
        region.pending = c.pending_before;
        EXPECT_EQ (region.moveHead (1000, wave, c.whole), c.wrap_reported) << c.name;
        EXPECT_EQ (region.band, c.band) << c.name;
        EXPECT_EQ (region.pending, c.pending_after) << c.name;
        // pending_band is written only when a wrap is reported; otherwise it keeps its sentinel.
        EXPECT_EQ (region.pending_band, c.wrap_reported ? c.band : juce::Rectangle<int> (7, 7, 7, 7)) << c.name;
        // prev_play_x takes the new head position in every case, even when a second wrap is held
        // back.
        EXPECT_EQ (region.prev_play_x, c.play) << c.name;
    }

    TDIRTY_REGION nan;
    nan.prev_play_x = 50.0f;
    // A NaN head counts as no motion at the previous x: 47 to 52 around 50, and no wrap.
    nan.play_x = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (nan.moveHead (1000, wave, false));
    EXPECT_EQ (nan.band, juce::Rectangle<int> (47, 0, 5, 300));
}

TEST (DirtyRegion, AWrapPaintsTheOldStripThenRestartsAtTheLeftEdge)
{
    const juce::Rectangle<int> wave (0, 0, 1000, 300);
    TDIRTY_REGION region;
    region.prev_play_x = 990.0f;

    // Frame 1: the head wraps to x 10.
    region.play_x = 10.0f;
    ASSERT_TRUE (region.moveHead (1000, wave, false));
    auto r = region.planRepaint (wave, 300, 1000, false);
    EXPECT_EQ (r, juce::Rectangle<int> (987, 0, 13, 300));

    // The layer paints the pending strip, whatever else is dirty.
    EXPECT_EQ (region.takePaintArea(), juce::Rectangle<int> (987, 0, 13, 300));
    EXPECT_EQ (region.pending, 0);
    EXPECT_EQ (region.wrapped, 1);
    EXPECT_TRUE (region.dirty.isEmpty());

    // Frame 2: the band restarts at x 0 and reaches the head.
    region.play_x = 30.0f;
    region.moveHead (1000, wave, false);
    // With wrapped set, planRepaint starts the band at x 0 instead of 3 px left of 10. It also
    // clears wrapped, so the band reaches from 0 to 30 + 2.
    r = region.planRepaint (wave, 300, 1000, false);
    EXPECT_EQ (region.wrapped, 0);
    EXPECT_EQ (r, juce::Rectangle<int> (0, 0, 32, 300));
    EXPECT_EQ (region.takePaintArea(), juce::Rectangle<int> (0, 0, 32, 300));
}

TEST (DirtyRegion, ThePlanStretchesToTheBottomAndSkipsWhatIsOffScreen)
{
    const juce::Rectangle<int> wave (0, 0, 1000, 300);
    struct Case { const char* name; juce::Rectangle<int> band; bool full; int width; juce::Rectangle<int> repaint; };
    const Case cases[] = {
        { "band",                { 100, 50, 10, 20 },  false, 1000, { 100, 50, 10, 250 } },
        { "band beyond the editor", { 1200, 0, 10, 300 }, false, 1000, {} },
        { "empty band",          { 100, 0, 0, 300 },   false, 1000, {} },
        { "full repaint",        { 100, 0, 10, 300 },  true,  1000, wave },
    };
    for (const auto& c : cases)
    {
        TDIRTY_REGION region;
        region.band = c.band;
        const auto r = region.planRepaint (wave, 300, c.width, c.full);
        // Empty results are compared as the default rectangle, since an empty rectangle may keep
        // any position.
        EXPECT_EQ (r.isEmpty() ? juce::Rectangle<int>() : r, c.repaint) << c.name;
        // A full repaint also widens the stored band to the whole wave area.
        if (c.full)
            EXPECT_EQ (region.band, wave) << c.name;
    }
}

TEST (WaveformCache, InvalidationClearsOnlyWhatIsAsked)
{
    TWAVE_RIG rig (0);
    rig.place (400, 200);
    // install makes the returned cache the layer's cached component image.
    auto* cache = KIV_KH::install (rig.layer, &rig.s);
    ASSERT_EQ (rig.layer.cache, cache);
    ASSERT_EQ (rig.layer.getCachedComponentImage(), cache);
    cache->resizeImage();
    ASSERT_EQ (cache->image.getWidth(), 400);

    const auto red = juce::Colours::red;
    const auto fillRed = [&] { cache->image.clear (cache->image.getBounds(), red); };
    const auto redPixels = [&] { return countPixels (cache->image, cache->image.getBounds(), [&] (juce::Colour p) { return p == red; }); };

    fillRed();
    cache->invalidate ({ 10, 0, 20, 200 });
    // Only the 20 x 200 invalidated strip loses its red, and the cache records that strip as its
    // area.
    EXPECT_EQ (redPixels(), 400 * 200 - 20 * 200);
    EXPECT_EQ (cache->area, juce::Rectangle<int> (10, 0, 20, 200));

    struct Case { const char* name; uint8_t resizing; uint8_t scroll; bool all; int red_left; };
    const Case cases[] = {
        { "invalidate while resizing",     1, 0, false, 400 * 200 },
        { "invalidateAll while resizing",  1, 0, true,  400 * 200 },
        { "invalidateAll in scroll mode",  0, 1, true,  400 * 200 },
        { "invalidateAll",                 0, 0, true,  0 },
    };
    for (const auto& c : cases)
    {
        fillRed();
        cache->resizing = c.resizing;
        cache->scroll = c.scroll;
        EXPECT_TRUE (c.all ? cache->invalidateAll() : cache->invalidate ({ 0, 0, 50, 50 })) << c.name;
        EXPECT_EQ (redPixels(), c.red_left) << c.name;
    }

    // An unchanged size keeps the very same image, content included.
    cache->resizing = 0;
    fillRed();
    const auto before = cache->image;
    cache->resizeImage();
    // juce::Image equality compares the shared pixel data, not content: resizeImage kept the same
    // image object, and the red count shows its pixels were kept too.
    EXPECT_TRUE (cache->image == before);
    EXPECT_EQ (redPixels(), 400 * 200);
}

TEST (WaveformCache, AWholeLayerInvalidationRendersTheWholeTrace)
{
    // A resize or a host repaint clears the whole image: the layer must render all of it,
    // also where the write head has not passed since (no dirty band there).
    TWAVE_RIG rig (1);
    rig.capture ({ 0.5f }, 100, 23000);
    rig.place (800, 300);
    rig.s.view.setMode (3);
    auto* cache = KIV_KH::install (rig.layer, &rig.s);
    cache->resizeImage();
    rig.s.redraw_waves = 0;
    // Only a 5 px band at x 400 is left dirty, so a trace across the width must come from
    // invalidateAll alone.
    rig.record->dirty_region.dirty.clear();
    rig.record->dirty_region.dirty.add ({ 400, 0, 5, 300 });

    cache->invalidateAll();
    juce::Image screen (juce::Image::ARGB, 800, 300, true);
    {
        juce::Graphics g (screen);
        cache->paint (g);
    }
    const auto background = rig.s.skin_main.getColour (COLOUR_BACKGROUND);
    int drawnColumns = 0;
    for (int x = 0; x < 800; ++x)
        drawnColumns += countPixels (screen, { x, 0, 1, 300 }, [&] (juce::Colour p) { return ! sameColour (p, background, 8) && p.getAlpha() > 0; }) > 20 ? 1 : 0;
    EXPECT_GT (drawnColumns, 780);
}

TEST (WaveformCache, ScrollModeShowsARingAndTheResizePreviewStretches)
{
    TSOUND_STORE& s = *getSoundStore();
    KIV_KH cache (&s, juce::Image (juce::Image::ARGB, 1000, 10, true));
    for (int x = 0; x < 1000; ++x)
        cache.image.clear ({ x, 0, 1, 10 }, juce::Colour ((juce::uint8) (x % 251), (juce::uint8) (x / 251), 7));
    cache.scroll = 1;
    cache.area = { 900, 0, 20, 10 };

    juce::Image screen (juce::Image::ARGB, 1000, 10, true);
    {
        juce::Graphics g (screen);
        cache.paint (g);
    }
    // The area ends at x 920, so the ring is shifted by 1000 - 920 = 80. Image column x lands at
    // (x + 80) mod 1000: 919 goes to 999, 0 goes to 80, and 999 goes to 79.
    EXPECT_EQ (cache.offset, 80);
    EXPECT_EQ (cache.next_offset, 160);
    // The column just rendered (919) lands on the right edge; the ring wraps on the left.
    EXPECT_EQ (screen.getPixelAt (999, 5), cache.image.getPixelAt (919, 5));
    EXPECT_EQ (screen.getPixelAt (80, 5), cache.image.getPixelAt (0, 5));
    EXPECT_EQ (screen.getPixelAt (79, 5), cache.image.getPixelAt (999, 5));

    // An empty zoom range is drawn unstretched rather than divided by.
    cache.zoom_start = cache.zoom_end = 0.5f;
    {
        juce::Graphics g (screen);
        cache.paint (g);
    }

    // While resizing: the last image stretched over the owner, nothing re-rendered.
    juce::Component owner;
    owner.setBounds (0, 0, 2000, 20);
    cache.owner = &owner;
    cache.resizing = 1;
    cache.image.clear (cache.image.getBounds(), juce::Colours::red);
    juce::Image big (juce::Image::ARGB, 2000, 20, true);
    {
        juce::Graphics g (big);
        cache.paint (g);
    }
    // The 1000 x 10 red image stretched over the 2000 x 20 owner reaches x 1990, so the last image
    // was scaled, not re-rendered.
    EXPECT_EQ (big.getPixelAt (1990, 2), juce::Colours::red);
    // The cache is destroyed after the owner declared below it, so the pointer is cleared before
    // the owner goes.
    cache.owner = nullptr;
}

TEST (WaveformCache, ZeroSizedImagesAndOwnersAreSkipped)
{
    TSOUND_STORE& s = *getSoundStore();
    // With a null image, invalidate and invalidateAll still return true, and painting in either
    // mode draws nothing.
    KIV_KH cache (&s, juce::Image());
    juce::Image screen (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (screen);
    EXPECT_TRUE (cache.invalidate ({ 0, 0, 5, 5 }));
    EXPECT_TRUE (cache.invalidateAll());
    cache.paint (g);
    cache.scroll = 1;
    cache.paint (g);

    juce::Component owner;
    cache.owner = &owner;
    cache.resizeImage();   // zero-sized owner: keeps no image, divides by nothing
    EXPECT_FALSE (cache.image.isValid());
    owner.setSize (30, 20);
    // Once the owner has a size, resizeImage gives the image exactly the owner's bounds.
    cache.resizeImage();
    EXPECT_EQ (cache.image.getBounds(), juce::Rectangle<int> (0, 0, 30, 20));
    cache.owner = nullptr;
}
