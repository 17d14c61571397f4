// The spectrum layer's grid: frequency lines from the simple or detail tables, their labels
// at the top and bottom, and the dB lines with their labels. With the spectrogram alone
// ("Spectro only") it is drawn over the image, with dark label bands, and turned by 90
// degrees when the image's frequency axis is vertical.
#include "views/fft_grid.h"

#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/direct_pixels.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

#include <cmath>
#include <cstring>

// Maps a frequency onto a log10 axis. For example, loHz 10 and nyquist 1000 give a range of 2, so
// 100 Hz lands at (2 - 1) / 2 = 0.5. Frequencies below loHz give negative fractions and
// frequencies above the Nyquist give fractions over 1.
float gridFraction (float hz, float loHz, float nyquist) noexcept
{
    const float lo = std::log10 (loHz);
    const float range = std::log10 (nyquist) - lo;
    // The negated comparisons also catch NaN. A zero or negative hz, or an axis with no length,
    // gives NaN, and drawGrid skips NaN through its isfinite test.
    if (! (range > 0.0f) || ! (hz > 0.0f))
        return std::nanf ("");
    return (std::log10 (hz) - lo) / range;
}

juce::String dbMarkLabel (float mark)
{
    // The cast truncates toward zero, so -3.5 reads "-3" and 0.5 reads "0" with no "+".
    const int value = (int) mark;
    return value >= 1 ? "+" + juce::String (value) : juce::String (value);
}

float dbMarkY (float mark, float minDb, float maxDb, float height) noexcept
{
    const float range = maxDb - minDb;
    if (! (range > 0.0f))
        return std::nanf ("");
    // y grows downward, so louder marks sit higher. With min -100, max 24 and height 124, the 0 dB
    // mark gives 124 - 100 / 124 * 124 = 24.
    return height - (mark - minDb) / range * height;
}

void LAYER_FFT::drawGrid (juce::Graphics& g, bool spectroOnly)
{
    const auto& fft = store->fft;
    const int type = clampToRange (fft.grid, RANGE_FFT_GRID);
    // Nothing is drawn while the spectrum is hidden, the grid is off or the layer is empty.
    // drawBackgroundAndGrid copies these same conditions into its key.
    if (fft.show_fft == 0 || type == FFT_GRID_OFF || width <= 0 || height <= 0)
        return;
    if (store->view.is_stack != 0 && fft.fft_only == 0)
        return;

    const auto gridColour = store->skin_main.getColour (COLOUR_GRID);
    // Over the spectrogram the labels use a fixed light grey, so they read on the dark bands.
    const auto labelColour = spectroOnly ? juce::Colour (0xFFAAAAAA) : gridColour;
    const int orientation = clampToRange (fft.spectro.orientation, RANGE_SPECTRO_ORIENTATION);
    // Orientations 0 and 1 have a vertical frequency axis. The grid is turned only in the
    // spectrogram-only case.
    const bool rotated = spectroOnly && orientation <= 1;

    juce::Graphics::ScopedSaveState state (g);
    // Grid coordinates: across the frequency axis W, along the other H.
    float W = (float) width, H = (float) height;
    if (spectroOnly)
    {
        // When turned, the bands are strips at the left and right edges, scaled by height / width.
        // For example, a layer 300 tall and 600 wide gets bands 15 px wide.
        const float band = rotated ? 30.0f * (float) height / (float) width : 20.0f;
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        if (rotated)
        {
            g.fillRect (0.0f, 0.0f, band, (float) height);
            g.fillRect ((float) width - band, 0.0f, band, (float) height);
        }
        else
        {
            g.fillRect (0.0f, 0.0f, (float) width, band);
            g.fillRect (0.0f, (float) height - band, (float) width, band);
        }
    }
    if (rotated)
    {
        // Low frequencies at the bottom, as the image has them.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi).translated (0.0f, (float) height));
        std::swap (W, H);
    }

    // The axis is built on the swapped area, so frequency fractions run along the screen height
    // when turned.
    const auto axis = TFFT_AXIS::current ({ 0.0f, 0.0f, W, H });
    const bool simple = type == FFT_GRID_SIMPLE || type == FFT_GRID_SIMPLE_NO_DB;
    const float* hz = simple ? fft_scales.simple_hz : fft_scales.detail_hz;
    const char* const* labels = simple ? fft_scales.simple_labels : fft_scales.detail_labels;
    // These counts match the table sizes filled by buildScaleTables: 4 simple entries and 29
    // detail entries.
    const int count = simple ? 4 : 29;
    // The horizontal zoom applies only while frequency runs across the screen.
    const bool zoomed = fft.zoom_fft != 0 && zoom != nullptr && ! rotated;

    // Labels are laid out glyph by glyph: those outside the area being repainted are skipped.
    const auto clip = g.getClipBounds().toFloat();
    const auto text = [&] (const juce::String& label, juce::Rectangle<float> box, juce::Justification justification)
    {
        if (clip.intersects (box))
            g.drawText (label, box, justification, false);
    };

    g.setFont (store->fonts.font_11);
    for (int i = 0; i < count; ++i)
    {
        float h = gridFraction (hz[i], axis.lo_hz, axis.nyquist);
        if (zoomed)
        {
            const double span = zoom->end - zoom->start;
            // The fraction is re-mapped into the zoom window. With start 0.25 and end 0.75, 0.25
            // becomes 0 and 0.5 stays 0.5. Frequencies outside the window fall off the area, and
            // an empty span drops every line.
            h = span > 0.0 ? (float) ((h - zoom->start) / span) : std::nanf ("");
        }
        if (! std::isfinite (h))
            continue;
        const float x = std::round (W * h);   // whole pixels: a line, not a blur
        // Lines run between the two 20 px label bands and are drawn only when there is room
        // between them.
        if (H - 20.0f > 20.0f)
        {
            g.setColour (gridColour);
            g.fillRect (x, 20.0f, 1.0f, H - 40.0f);
        }
        // Blank detail labels, such as the ones for 50, 70, 80 and 90 Hz, keep their line but get
        // no text.
        if (labels[i][0] == 0)
            continue;
        g.setColour (labelColour);
        // The 30 px box is centred on the line and pushed right near the left edge so that it
        // never starts below 0.
        const float boxX = std::max (0.0f, x - 15.0f);
        text (labels[i], { boxX, 0.0f, 30.0f, 20.0f }, juce::Justification::centred);
        // When turned, only the top row is labelled, and that row lands on the left edge.
        if (! rotated)
            text (labels[i], { boxX, H - 20.0f, 30.0f, 20.0f }, juce::Justification::centred);
    }

    // dB lines are drawn only for the two grid types that include them, and never over the
    // spectrogram.
    if (spectroOnly || (type != FFT_GRID_SIMPLE && type != FFT_GRID_DETAIL))
        return;
    const float* marks = simple ? fft_scales.simple_db : fft_scales.detail_db;
    // These counts match the table sizes: 14 simple marks and 27 detail marks.
    const int markCount = simple ? 14 : 27;
    for (int i = 0; i < markCount; ++i)
    {
        const float y = std::round (dbMarkY (marks[i], fft_min_db, fft_max_db, H));
        // Marks outside the dB range are skipped. The negated test also drops the NaN that an
        // empty dB range gives.
        if (! (y >= 0.0f && y <= H))
            continue;
        g.setColour (gridColour);
        text (dbMarkLabel (marks[i]), { 0.0f, y - 10.0f, 30.0f, 20.0f }, juce::Justification::centredLeft);
        g.setColour (gridColour.withMultipliedAlpha (0.5f));
        g.fillRect (20.0f, y, W - 40.0f, 1.0f);
        // The 0 dB line is doubled by a second line one pixel above it.
        if (marks[i] == 0.0f)
            g.fillRect (20.0f, y - 1.0f, W - 40.0f, 1.0f);
    }
}

// Returns false without painting when the background is translucent or the layer is empty, which
// leaves the painting to the caller. Otherwise it rebuilds the cached picture only when the key
// changed, puts the picture on g and returns true.
bool LAYER_FFT::drawBackgroundAndGrid (juce::Graphics& g, juce::Colour background, const juce::AffineTransform& yMap)
{
    // A background that lets the picture below show through is drawn each time.
    if (! background.isOpaque() || width <= 0 || height <= 0)
        return false;
    const auto& fft = store->fft;
    const auto axis = TFFT_AXIS::current ({ 0.0f, 0.0f, (float) width, (float) height });
    TGRID_KEY key;
    key.width = width;
    key.height = height;
    // The type is stored as off while the spectrum is hidden, and hidden mirrors the stack check,
    // so the key changes exactly when drawGrid's early returns would change.
    key.type = fft.show_fft != 0 ? clampToRange (fft.grid, RANGE_FFT_GRID) : FFT_GRID_OFF;
    key.background = background.getARGB();
    key.grid = store->skin_main.getColour (COLOUR_GRID).getARGB();
    key.hidden = store->view.is_stack != 0 && fft.fft_only == 0 ? 1 : 0;
    key.lo_hz = axis.lo_hz;
    key.nyquist = axis.nyquist;
    key.min_db = fft_min_db;
    key.max_db = fft_max_db;
    key.zoomed = fft.zoom_fft != 0 && zoom != nullptr ? 1 : 0;
    key.zoom_start = zoom != nullptr ? zoom->start : 0.0;
    key.zoom_end = zoom != nullptr ? zoom->end : 0.0;
    key.y_map = yMap;
    key.font = store->fonts.font_11;

    auto& cache = grid_cache;
    if (cache.valid == 0 || ! (cache.key == key))
    {
        // The image is reallocated only on a size change. Otherwise it is reused and painted over
        // in full.
        if (cache.image.getWidth() != width || cache.image.getHeight() != height)
            cache.image = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        juce::Graphics cg (cache.image);
        cg.setColour (background);
        // The background is filled before yMap is added, so the fill covers the whole image
        // whatever the mapping.
        cg.fillRect (local_bounds);
        cg.addTransform (yMap);
        // The cached grid is always the plain one, never the spectrogram-only one.
        drawGrid (cg, false);
        cache.key = key;
        cache.valid = 1;
    }
    // An opaque image: its pixels are copied, row by row where the image drawn on is reached.
    TDIRECT_TARGET target;
    reachDirectTarget (g, local_bounds, target);
    // When the target exposes an RGB bitmap, each clip row is copied straight from the cache. The
    // source is offset by target.origin, and each pixel is 3 bytes.
    if (target.bitmap.has_value() && target.bitmap->pixelFormat == juce::Image::RGB)
    {
        const juce::Image::BitmapData source (cache.image, juce::Image::BitmapData::readOnly);
        for (const auto& r : target.clip)
            for (int row = r.getY(); row < r.getBottom(); ++row)
                std::memcpy (target.bitmap->getPixelPointer (r.getX(), row),
                             source.getPixelPointer (r.getX() - target.origin.x, row - target.origin.y),
                             (size_t) r.getWidth() * 3);
        return true;
    }
    juce::Graphics::ScopedSaveState state (g);
    // JUCE draws images with the opacity of the current colour, so an opaque colour puts the cache
    // on at full strength.
    g.setColour (juce::Colours::black);
    g.drawImageAt (cache.image, 0, 0);
    return true;
}
