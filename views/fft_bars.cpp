// The spectrum layer's other marks over the curves: bars ("Use Bars"), the bin-grid flash
// after an Enhance Bass toggle, the collision band between positions and the automatic-Hz
// frequency marker. Called from LAYER_FFT::paint inside its THANDOVER_USE on fft_handover.
#include "engine/numeric_helpers.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "views/colour_blend.h"
#include "views/layer_fft.h"

#include <cmath>

// Shades the fill by the bar's level. Average (0..1) is placed between minDb and maxDb, dB from
// -120 to 0 maps onto 0.1..1, and its cube is the HSL lightness the fill moves toward by the
// clamped mix. For example, average 0.5 over -90..0 dB gives -45 dB, base 0.6625 and lightness
// about 0.29. The target's alpha is that lightness plus the fill's own alpha, capped at 1.
juce::Colour barColour (juce::Colour fill, float mix, float average, float minDb, float maxDb)
{
    const float dB = minDb + (maxDb - minDb) * average;
    const float base = juce::jlimit (0.1f, 1.0f, (dB + 120.0f) * 0.9f / 120.0f + 0.1f);
    const float L = base * base * base;
    const float A = juce::jlimit (0.0f, 1.0f, std::max (0.0f, L) + (float) fill.getAlpha() / 255.0f);
    const auto target = juce::Colour::fromHSL (fill.getHue(), fill.getSaturationHSL(), L, A);
    return fill.interpolatedWith (target, clampToRange (mix, RANGE_FFT_COLOUR_MIX));
}

void LAYER_FFT::drawBars (juce::Graphics& g, TSpectrum& analyser, juce::Rectangle<float> area, juce::Rectangle<int> lane,
                          uint32_t strokeArgb, uint32_t fillArgb)
{
    if (fft_use_bars == 0)
        return;
    if (store->mouse_active != 0)
    {
        // While the editor is resized the axis tables follow the new size.
        buildCurvePaths (analyser, area, lane, true);
        if (store->view.is_stack != 0)
            return;
    }
    if (analyser.active == 0 || fft_ready.load() == 0)
        return;

    const auto axis = TFFT_AXIS::current (area);
    const int w = lane.getWidth();
    if (! ensureBinAxis (axis, area.getSmallestIntegerContainer(), true, w))
        return;
    const int entries = juce::jlimit (0, FFT_LEVEL_ENTRIES_MAX, axis.entries);

    // Held to 4..255 before the division, whatever wrote it.
    const int count = clampToRange (fft_bar_count, RANGE_FFT_BAR_COUNT);
    const float barWidth = (float) w / (float) count;
    const float bottom = (float) lane.getBottom();
    const float h = (float) lane.getHeight();
    const bool perBar = fft_colour_per_bar != 0;
    const bool peaks = fft_peaks_curve != 0;
    const auto& skin = store->skin_main;

    // Scratch shared by every layer, grown to the widest layer and kept between frames.
    static std::vector<juce::Rectangle<float>> bars, peakRects;
    static std::vector<juce::Colour> colours;
    if (bars.size() < (size_t) w)
    {
        bars.resize ((size_t) w);
        peakRects.resize ((size_t) w);
        colours.resize ((size_t) w);
    }
    // Bars are held to the lane's pixel count, the size the scratch was grown to, so no index
    // below passes it.
    const int n = std::min (count, w);

    for (int c = 0; c < channelCount(); ++c)
    {
        const juce::Colour strokeColour (c == 0 ? strokeArgb : blendColours (skin.second_colour_offset, strokeArgb));
        const juce::Colour fillColour (c == 0 ? fillArgb : blendColours (skin.second_colour_offset, fillArgb));
        const float* levels = levelSnapshot (analyser.average[c], entries, level_copy);
        const float* peakLevels = peaks ? levelSnapshot (analyser.peaks[c], entries, peak_copy) : nullptr;

        for (int b = 0; b < n; ++b)
        {
            // For w = 500 and count = 64, barWidth is 7.8125: bar 0 averages pixels 0..6 and bar 1
            // pixels 7..14. Bars narrower than a pixel still get one, as px1 is at least px0 + 1.
            const int px0 = (int) ((float) b * barWidth);
            const int px1 = std::max (px0 + 1, std::min (w, (int) ((float) (b + 1) * barWidth)));
            float sum = 0.0f, peak = 0.0f;
            for (int px = px0; px < px1; ++px)
            {
                sum += interpolateLevelAtPixel (levels, px, entries);
                if (peaks)
                    peak = std::max (peak, interpolateLevelAtPixel (peakLevels, px, entries));
            }
            // Besides the sampled pixels, every level entry mapped between this bar's first pixel
            // and the next bar's is checked, so a peak narrower than a pixel still reaches its
            // bar.
            if (peaks)
                for (int e = fft_pixel_bin[(size_t) px0]; e < std::min (entries, (int) fft_pixel_bin[(size_t) px1]); ++e)
                    peak = std::max (peak, peakLevels[e]);
            const float average = sum / (float) (px1 - px0);
            const float x = (float) lane.getX() + (float) b * barWidth;
            const float y = bottom - average * h;
            bars[(size_t) b] = { x, y, barWidth, std::max (0.0f, bottom - y) };
            peakRects[(size_t) b] = { x, bottom - peak * h, barWidth, 2.0f };
            if (perBar)
                colours[(size_t) b] = barColour (fillColour, fft_colour_mix, average, fft_min_db, fft_max_db);
        }

        // For each channel the fills go first, then the translucent outlines over them, then the
        // peak caps; a second channel draws over the first.
        g.setColour (fillColour);
        for (int b = 0; b < n; ++b)
        {
            if (perBar)
                g.setColour (colours[(size_t) b]);
            g.fillRect (bars[(size_t) b]);
        }
        g.setColour (juce::Colour (0x30202020));
        for (int b = 0; b < n; ++b)
            g.drawRect (bars[(size_t) b], 1.0f);
        if (peaks)
        {
            g.setColour (strokeColour.withMultipliedAlpha (0.5f));
            for (int b = 0; b < n; ++b)
                g.fillRect (peakRects[(size_t) b]);
        }
    }
}

void LAYER_FFT::drawBinGridFlash (juce::Graphics& g, juce::Rectangle<float> area, juce::Rectangle<int> lane, uint32_t argb)
{
    if (fft_use_bars != 0 || fft_bin_flash == 0)
        return;
    const double elapsed = (double) (fftFlashClockMs() - fft_bin_flash_start_ms);
    const float m = binFlashStrength (elapsed);

    // lighten keeps 0.71428573 of each channel's distance from 255: a channel of 45 becomes 255 −
    // 210 × 0.71428573 = 105.
    const auto lighten = [] (uint32_t v) { return (uint32_t) (255.0f - (255.0f - (float) v) * 0.71428573f); };
    const uint32_t r = lighten ((argb >> 16) & 0xFF), gr = lighten ((argb >> 8) & 0xFF), b = lighten (argb & 0xFF);
    const float a = (float) (argb >> 24) / 255.0f;

    const auto axis = TFFT_AXIS::current (area);
    if (ensureBinAxis (axis, area.getSmallestIntegerContainer(), false, lane.getWidth()) && m > 0.0f)
    {
        // There is one line per bin below 250 Hz. The first quarter is at full strength, then fade
        // falls linearly: with count = 20 and quarter = 5, bin 19 gets 1 − 14/15, about 0.07.
        const int count = std::min ((int) (250.0f / axis.binHz()), juce::jlimit (0, FFT_LEVEL_ENTRIES_MAX, axis.entries));
        const int quarter = count / 4;
        const float bottom = (float) lane.getBottom();
        for (int i = 0; i < count; ++i)
        {
            const float fade = std::min (1.0f, 1.0f - (float) (i - quarter) / (float) (count - quarter));
            g.setColour (juce::Colour ((juce::uint8) r, (juce::uint8) gr, (juce::uint8) b, juce::jlimit (0.0f, 1.0f, a * m * fade)));
            // fft_bin_y holds the curve's height per entry as the path builders last left it, so
            // each line starts 4 pixels below the curve and reaches the lane's bottom.
            const float y = fft_bin_y[i] + 4.0f;
            g.drawRect (juce::Rectangle<float> (fft_bin_x[i] - 1.0f, y, 1.0f, std::max (0.0f, bottom - y)), 1.0f);
        }
    }
    // This sits outside the drawing branch, so the flash is switched off a second after its start
    // whether or not the axis could be built.
    if (elapsed > 1000.0)
        fft_bin_flash = 0;
}

void LAYER_FFT::drawCollisions (juce::Graphics& g)
{
    const auto axis = TFFT_AXIS::current (curveArea (local_bounds));
    if (axis.width <= 0.0f)
        return;

    const int group = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup());
    int enabled[GROUP_SIZE];
    int n = 0;
    for (int p = 0; p < GROUP_SIZE; ++p)
        if (store->slots[group * GROUP_SIZE + p].enabled != 0)
            enabled[n++] = p;
    if (n == 0)
        return;

    const int N = axis.size;
    // With Enhance Bass bin i reads the half-rate magnitude 2i: only bins with 2i < N/2 exist.
    const int bins = axis.enhance != 0 ? N / 4 : N / 2;
    const float tilt = clampToRange (store->collision_tilt, RANGE_COLLISION_TILT);
    const float scale = clampToRange (store->collision_scale, RANGE_COLLISION_SCALE) * 200.0f;
    float previousX = std::nanf ("");

    for (int i = 1; i < bins; ++i)
    {
        const float x = axis.binToX ((float) i);
        // Bins more than 100 pixels outside the layer are passed over without becoming previousX.
        if (x < -100.0f || x > (float) width + 100.0f)
            continue;
        const int bin = axis.enhance != 0 ? 2 * i : i;
        const float base = axis.enhance != 0 ? (float) i * 0.5f : (float) i;
        const float weight = fastPow (base, tilt) / (float) N * scale;
        float sum = 0.0f, strongest = 0.0f;
        for (int k = 0; k < n; ++k)
        {
            const int p = enabled[k];
            // Each position's contribution is its envelope value times the weight times its first
            // spectrum channel's magnitude at this bin, both read through relaxedLoad.
            const float w = relaxedLoad (store->dsp.envelopes[p].value) * weight * relaxedLoad (store->fft.analysers[p].spectrum[0][bin]);
            sum += w;
            strongest = std::max (strongest, w);
        }
        // The collision is what the other positions add beyond the loudest one: contributions 0.6
        // and 0.3 give 0.3, while a position alone gives 0. The result is capped at 1.
        const float c = std::min (std::max (sum - strongest, 0.0f), 1.0f);
        // The band runs full height from the previous drawn bin's x to this one's, so the first
        // visible bin only sets previousX. As c grows, the hue moves from red toward orange and
        // the alpha rises up to 0.7.
        if (c > 0.0f && ! std::isnan (previousX) && x > previousX)
        {
            g.setColour (juce::Colour (0xFFFF0000).withHue (0.1f * c).withAlpha (0.7f * c));
            g.fillRect (previousX, 0.0f, x - previousX, (float) height);
        }
        previousX = x;
    }
}

void LAYER_FFT::drawFrequencyMarker (juce::Graphics& g)
{
    const auto axis = TFFT_AXIS::current (curveArea (local_bounds));
    if (axis.width <= 0.0f)
        return;
    const float octave = (float) clampToRange (store->auto_hz.octave, RANGE_AUTO_HZ_OCTAVE);
    // The marker sits at free_hz shifted by octave − 1 octaves: 440 Hz stays 440 at octave 1 and
    // becomes 1760 at octave 3.
    const float hz = clampToRange (relaxedLoad (store->free_hz), RANGE_FREE_HZ) * std::pow (2.0f, octave - 1.0f);
    const float x = axis.hzToX (hz);

    const auto& view = store->view;
    const auto& skin = store->skin_main;
    // In the sound view the marker takes the stroke colour of the selected position in the current
    // group, with the position wrapped into the group. Otherwise it takes the sum's stroke colour.
    const int id = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup()) * GROUP_SIZE
                   + positiveModulo (view.selected_position, GROUP_SIZE);
    const juce::Colour colour (view.is_sound != 0 ? skin.stroke[id] : skin.getColor (COLOUR_SUM_STROKE));

    g.setColour (colour.withMultipliedAlpha (0.5f));
    g.fillRect (x, 5.0f, 1.0f, std::max (0.0f, (float) height - 10.0f));
    g.setColour (colour);
    g.drawText (store->auto_hz.readout, juce::Rectangle<float> (x + 5.0f, 5.0f, 345.0f, 50.0f), juce::Justification::topLeft, false);
}
