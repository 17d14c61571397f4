// A component's buffered image with a direct composite; see views/buffered_image.h.
#include "views/buffered_image.h"

#include "views/direct_pixels.h"

#include <algorithm>

namespace
{
    // Forwards every call to the image's own context and marks the tiles where each drawing
    // call may have put ink: its bounds in image pixels, widened for antialiasing, within
    // `limit` (the area being painted, outside which the context draws nothing).
    class TINK_CONTEXT : public juce::LowLevelGraphicsContext
    {
    public:
        // paintArea is in image pixels, and tiles must hold tileColumns bytes for every tile row
        // that paintArea reaches.
        TINK_CONTEXT (juce::LowLevelGraphicsContext& c, juce::Rectangle<int> paintArea, uint8_t* tiles, int tileColumns) noexcept
            : inner (c), limit (paintArea), ink (tiles), columns (tileColumns) {}

        bool isVectorDevice() const override                          { return inner.isVectorDevice(); }
        // A copy of the transform is kept beside inner's because mark must turn drawing
        // coordinates into image pixels; the new origin applies before the transform already held.
        void setOrigin (juce::Point<int> o) override
        {
            inner.setOrigin (o);
            transform = juce::AffineTransform::translation ((float) o.x, (float) o.y).followedBy (transform);
        }
        // The new transform applies first and the existing one after it, the same order inner
        // uses.
        void addTransform (const juce::AffineTransform& t) override   { inner.addTransform (t); transform = t.followedBy (transform); }
        float getPhysicalPixelScaleFactor() override                  { return inner.getPhysicalPixelScaleFactor(); }
        bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
        bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
        void excludeClipRectangle (const juce::Rectangle<int>& r) override    { inner.excludeClipRectangle (r); }
        void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override        { inner.clipToPath (p, t); }
        void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
        bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
        juce::Rectangle<int> getClipBounds() const override           { return inner.getClipBounds(); }
        bool isClipEmpty() const override                             { return inner.isClipEmpty(); }
        // Each save pushes the transform and each restore pops it, so the copy follows inner's
        // state stack; transparency layers use the same stack.
        void saveState() override                                     { inner.saveState(); saved.push_back (transform); }
        void restoreState() override                                  { inner.restoreState(); pop(); }
        void beginTransparencyLayer (float opacity) override          { inner.beginTransparencyLayer (opacity); saved.push_back (transform); }
        void endTransparencyLayer() override                          { inner.endTransparencyLayer(); pop(); }
        void setFill (const juce::FillType& f) override               { inner.setFill (f); }
        void setOpacity (float o) override                            { inner.setOpacity (o); }
        void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }

        // fillAll covers the whole clip, so its bounds are marked; mark turns them from drawing
        // coordinates into image pixels.
        void fillAll() override                                       { inner.fillAll(); mark (inner.getClipBounds().toFloat()); }
        void fillRect (const juce::Rectangle<int>& r, bool replace) override { inner.fillRect (r, replace); mark (r.toFloat()); }
        void fillRect (const juce::Rectangle<float>& r) override      { inner.fillRect (r); mark (r); }
        void fillRectList (const juce::RectangleList<float>& list) override
        {
            inner.fillRectList (list);
            // Above 32 rectangles the list's bounds are marked once, which may mark extra tiles
            // but never misses one.
            if (list.getNumRectangles() > 32)
                mark (list.getBounds());
            else
                for (const auto& r : list)
                    mark (r);
        }
        void fillPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.fillPath (p, t); mark (p.getBoundsTransformed (t)); }
        void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
        {
            inner.drawImage (i, t);
            mark (i.getBounds().toFloat().transformedBy (t));
        }
        void drawLine (const juce::Line<float>& l) override
        {
            inner.drawLine (l);
            // The box spans the two end points; mark then widens it by 2 pixels on each side.
            mark (juce::Rectangle<float> (l.getStart(), l.getEnd()));
        }
        void setFont (const juce::Font& f) override                   { inner.setFont (f); }
        const juce::Font& getFont() override                          { return inner.getFont(); }
        void drawGlyph (int glyph, const juce::AffineTransform& t) override
        {
            inner.drawGlyph (glyph, t);
            // A glyph stands on its baseline at the origin, its ink within the font's height
            // (ascent above, descent below) and about one height wide; this box holds it
            // with room to spare (accents, overhangs, the widest letters).
            const auto& font = inner.getFont();
            // The width is the font height times its horizontal scale, never less than the height;
            // height 12 at scale 1 marks x from -12 to 24 and y from -18 to 9 around the glyph's
            // origin.
            const float h = font.getHeight(), w = h * juce::jmax (1.0f, font.getHorizontalScale());
            mark (juce::Rectangle<float> (-w, -1.5f * h, 3.0f * w, 2.25f * h).transformedBy (t));
        }
        bool drawTextLayout (const juce::AttributedString& s, const juce::Rectangle<float>& r) override
        {
            // A layout the inner context does not draw is left unmarked here; false makes the
            // caller draw it through other calls, which mark themselves.
            if (! inner.drawTextLayout (s, r))
                return false;
            mark (r);
            return true;
        }

    private:
        juce::LowLevelGraphicsContext& inner;
        juce::Rectangle<int> limit;
        uint8_t* ink;
        int columns;
        juce::AffineTransform transform;
        std::vector<juce::AffineTransform> saved;

        // A restore without a matching save keeps the current transform.
        void pop()
        {
            if (! saved.empty())
            {
                transform = saved.back();
                saved.pop_back();
            }
        }

        void mark (juce::Rectangle<float> user)
        {
            // A rectangle (10, 10, 5, 5) under no transform becomes (8, 8, 9, 9) once widened,
            // then is cut to limit; nothing outside the painted area is marked.
            const auto r = user.transformedBy (transform).expanded (2.0f).getSmallestIntegerContainer().getIntersection (limit);
            if (r.isEmpty())
                return;
            const int T = BUFFERED_IMAGE::INK_TILE;
            // Tile rows and columns are inclusive at both ends: with T 8, x from 8 to 17 marks
            // columns 1 and 2.
            for (int row = r.getY() / T; row <= (r.getBottom() - 1) / T; ++row)
                std::fill (ink + row * columns + r.getX() / T, ink + row * columns + (r.getRight() - 1) / T + 1, (uint8_t) 1);
        }
    };
}

BUFFERED_IMAGE::BUFFERED_IMAGE (juce::Component& c) noexcept : owner (c) {}

void BUFFERED_IMAGE::install (juce::Component& owner)
{
    // The component owns the image from here on and deletes it.
    owner.setCachedComponentImage (new BUFFERED_IMAGE (owner));
}

void BUFFERED_IMAGE::installTrackingInk (juce::Component& owner)
{
    auto* cached = new BUFFERED_IMAGE (owner);
    // Only this path turns tracking on; install leaves it off.
    cached->track_ink = true;
    owner.setCachedComponentImage (cached);
}

void BUFFERED_IMAGE::resetInk()
{
    // Counts round up so a partial tile at the edge still has a byte: width 100 gives 13 columns.
    // Every tile starts clear.
    ink_columns = (image.getWidth() + INK_TILE - 1) / INK_TILE;
    ink_rows = (image.getHeight() + INK_TILE - 1) / INK_TILE;
    ink.assign ((size_t) (ink_columns * ink_rows), 0);
}

juce::RectangleList<int> BUFFERED_IMAGE::inkArea() const
{
    // Runs of tiles along each tile row; a run that the row above had too grows downwards.
    juce::RectangleList<int> area;
    // open holds the runs still growing downwards and next the runs of the current row.
    std::vector<juce::Rectangle<int>> open, next;
    const auto imageBounds = image.getBounds();
    // The loop goes one row past the last, where next stays empty, so every run still open is
    // added to area.
    for (int row = 0; row <= ink_rows; ++row)
    {
        next.clear();
        const uint8_t* tiles = row < ink_rows ? ink.data() + row * ink_columns : nullptr;
        for (int x = 0; tiles != nullptr && x < ink_columns;)
        {
            if (tiles[x] == 0)
            {
                ++x;
                continue;
            }
            const int start = x;
            while (x < ink_columns && tiles[x] != 0)
                ++x;
            next.emplace_back (start * INK_TILE, row * INK_TILE, (x - start) * INK_TILE, INK_TILE);
        }
        for (const auto& r : open)
        {
            // A run continues only with the same x and width; any other run in the row starts a
            // new rectangle, and the old one is finished.
            auto continued = std::find_if (next.begin(), next.end(), [&r] (const juce::Rectangle<int>& n)
                                           { return n.getX() == r.getX() && n.getWidth() == r.getWidth(); });
            if (continued != next.end())
                *continued = continued->withTop (r.getY());
            else
                area.addWithoutMerging (r.getIntersection (imageBounds));
        }
        open.swap (next);
    }
    return area;
}

void BUFFERED_IMAGE::paint (juce::Graphics& g)
{
    // The image has the screen's physical pixels: at a scale of 2 it is twice the component's size
    // in each direction.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;
    // A new size or scale makes a new image: nothing in it is valid and no tile has ink.
    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             ! owner.isOpaque());
        valid_area.clear();
        resetInk();
    }
    // Ink is kept at one image pixel a component pixel, for a layer that is not opaque.
    const bool tracking = track_ink && ! owner.isOpaque() && image.getBounds() == bounds;

    // tracking holds only when the image has exactly the component's size, since the tiles are
    // then in component pixels too.
    if (! valid_area.containsRectangle (bounds))
    {
        // Only what was invalidated is cleared and painted again.
        juce::Graphics imageContext (image);
        auto& context = imageContext.getInternalContext();
        // The scale goes in before the valid rectangles are excluded, so they are given in
        // component pixels and only the invalid area can be drawn.
        context.addTransform (juce::AffineTransform::scale (scale));
        for (const auto& r : valid_area)
            context.excludeClipRectangle (r);
        if (tracking)
        {
            // Outside the ink every pixel is transparent already. A tile wholly inside the
            // invalid area is cleared whole; the others keep the ink of their valid part.
            juce::RectangleList<int> invalid (bounds);
            invalid.subtract (valid_area);
            context.saveState();
            // Within the invalid area only the ink tiles are cleared to transparent, replacing
            // their pixels; an empty clip clears nothing.
            if (context.clipToRectangleList (inkArea()))
            {
                context.setFill (juce::Colours::transparentBlack);
                context.fillRect (bounds, true);
            }
            context.restoreState();
            context.setFill (juce::Colours::black);
            // A tile is cleared only when all of its part inside the component is invalid; a tile
            // that is partly valid keeps its mark, because its valid pixels may still hold ink.
            for (int row = 0; row < ink_rows; ++row)
                for (int column = 0; column < ink_columns; ++column)
                    if (auto& tile = ink[(size_t) (row * ink_columns + column)];
                        tile != 0 && invalid.containsRectangle (juce::Rectangle<int> (column * INK_TILE, row * INK_TILE, INK_TILE, INK_TILE).getIntersection (bounds)))
                        tile = 0;
            // The tracker's limit is the bounding box of the invalid area, so a paint call marks
            // no tiles outside it.
            TINK_CONTEXT tracker (context, invalid.getBounds(), ink.data(), ink_columns);
            juce::Graphics tracked (tracker);
            owner.paintEntireComponent (tracked, true);
        }
        else
        {
            // Without tracking, a layer that is not opaque has its whole invalid area cleared
            // before painting; an opaque owner paints over every pixel of it.
            if (! owner.isOpaque())
            {
                context.setFill (juce::Colours::transparentBlack);
                context.fillRect (bounds, true);
                context.setFill (juce::Colours::black);
            }
            owner.paintEntireComponent (imageContext, true);
        }
    }
    // From here on the whole component is valid until invalidate or invalidateAll removes part of
    // it.
    valid_area = bounds;

    // The image is drawn with the owner's alpha as the colour's opacity; below full opacity the
    // ink clip is not used and the whole image is drawn, scaled back down when the scale is not 1.
    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    if (tracking && owner.getAlpha() >= 1.0f)
    {
        // Only the ink shows; at full opacity each pixel blends alone, whatever the clip.
        const auto area = inkArea();
        if (area.isEmpty())
            return;
        juce::Graphics::ScopedSaveState state (g);
        // reduceClipRegion returns false when nothing of the clip is left, and then nothing is
        // drawn.
        if (g.reduceClipRegion (area))
            drawImageAtDirect (g, image, 0, 0);
    }
    else if (image.getBounds() == bounds)
        drawImageAtDirect (g, image, 0, 0);
    else
        g.drawImageTransformed (image, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                                    (float) bounds.getHeight() / (float) imageBounds.getHeight()), false);
}

bool BUFFERED_IMAGE::invalidateAll()
{
    // Everything becomes invalid, so the next paint repaints the whole component into the same
    // image.
    valid_area.clear();
    return true;
}

bool BUFFERED_IMAGE::invalidate (const juce::Rectangle<int>& area)
{
    // Only the given area leaves the valid list; the next paint repaints just that part.
    valid_area.subtract (area);
    return true;
}

void BUFFERED_IMAGE::releaseResources()
{
    // The next paint finds a null image and makes a new one with fresh ink tiles.
    image = {};
}
