// The read-out box of the spectrum layer: where it sits, what it says, and the frequency and
// level under the mouse it hands to the overlay.
#include "views/fft_readout.h"

#include "engine/data_manager.h"
#include "engine/numeric_helpers.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "views/layer_fft.h"
#include "views/zoom_horizontal.h"

#include <cmath>
#include <limits>

juce::String readoutFrequencyText (float hz)
{
    juce::String text (" ");
    // Below 999 Hz the frequency shows two decimals. Above that the fraction is cut off, so 1234.7
    // Hz reads "1234".
    text << (hz < 999.0f ? juce::String (hz, 2) : juce::String ((int64_t) hz)) << " Hz";
    // The note number is 12 log2(hz / 440) + 45, so 440 Hz gives 45 and each octave adds 12.
    text << "\r\n" << " " << noteNumberToName (12.0 * std::log2 ((double) hz / 440.0) + 57.0 - 12.0);
    return text;
}

juce::String readoutLevelText (float db)
{
    return " " + juce::String (db, 2) + " dB ";
}

juce::String readoutSpectroText (float db)
{
    // NaN also yields " -inf".
    if (! (db > -100.0f))
        return " -inf";
    return " " + juce::String (db, 2) + " dB(s) ";
}

float readoutHz (const TFFT_AXIS& axis, float u, bool zoomed, double start, double end)
{
    // The re-map happens only for a positive span, so a broken zoom range reads the plain
    // fraction.
    if (zoomed && end > start)
        u = (float) remapThroughRange (u, start, end);
    return axis.fractionToHz (u);
}

float spectroHoverDb (float lightness)
{
    // A lightness of 1 gives 0 dB and 0.5 gives -50 dB. A lightness of 0 gives minus infinity.
    const float db = lightness * 100.0f - 100.0f;
    return db > -100.0f ? db : -std::numeric_limits<float>::infinity();
}

void LAYER_FFT::drawReadout (juce::Graphics& g, bool curvesDrawn)
{
    if (record == nullptr || width <= 0 || height <= 0)
        return;
    const auto& fft = store->fft;
    const auto& spectro = fft.spectro;
    const auto& view = store->view;
    const bool stack = view.is_stack != 0;
    const float scale = text_scale;

    // 2. The frequency under the mouse.
    const auto axis = TFFT_AXIS::current (local_bounds.toFloat());
    const int orientation = clampToRange (spectro.orientation, RANGE_SPECTRO_ORIENTATION);
    float hz;
    // With no curves over a spectrogram whose frequency axis is vertical, the frequency comes from
    // mouse_y, with the low end at the bottom, and the fraction is clamped to 0..1.
    if (! curvesDrawn && spectro.show != 0 && orientation <= 1)
        hz = axis.fractionToHz (juce::jlimit (0.0f, 1.0f, 1.0f - (float) mouse_y / (float) height));
    else
        hz = readoutHz (axis, (float) mouse_x / (float) width, fft.zoom_fft != 0 && zoom != nullptr,
                        zoom != nullptr ? zoom->start : 0.0, zoom != nullptr ? zoom->end : 1.0);
    // The hover values are stored before the show_values check, so the overlay gets them even when
    // the box is hidden.
    record->fft_hover_hz = hz;

    // 3. - 4. The texts.
    juce::String text = stack && ! curvesDrawn ? juce::String() : readoutFrequencyText (hz);
    if (curvesDrawn)
    {
        // v is 1 at the top and 0 at the bottom. With a vertical zoom the mouse fraction is first
        // mapped into it: with start 0.5 and end 1, the top edge gives v = 0.5.
        double v = 1.0 - (double) mouse_y / height;
        if (! stack && zoom_vertical != nullptr && zoom_vertical->end > zoom_vertical->start)
            v = 1.0 - ((double) mouse_y / height * (zoom_vertical->end - zoom_vertical->start) + zoom_vertical->start);
        float db = fft_min_db + (fft_max_db - fft_min_db) * (float) v;
        // The tilt takes away up to 30 dB across the width, so the right edge reads 30 dB lower.
        if (fft_use_tilt != 0)
            db -= 30.0f * (float) mouse_x / (float) width;
        record->fft_hover_db = db;
        if (! stack)
            text << "\r\n" << readoutLevelText (db);
    }
    else
    {
        // The hover level is read again only while scrolling or in real time. Otherwise
        // hover_level keeps its last value.
        if (spectro.scroll != 0 || spectro.realtime != 0)
            readHoverLevel();
        const float db = spectroHoverDb (hover_level);
        record->fft_hover_db = db;
        if (view.is_layers == 0 || view.sum_with_layers != 0)
            text << "\r\n" << readoutSpectroText (db);
    }
    readout_text = text;

    // 1. The box.
    if (fft.show_values == 0)
        return;
    const int w = (int) (70.0f * scale), h = (int) (40.0f * scale);
    // When following the mouse, the box sits up and to the left of the cursor. Otherwise it sits
    // in the bottom-left corner. Only the left and top edges are kept from going below 0.
    int x = fft.follow_mouse != 0 ? (int) ((float) mouse_x - 90.0f * scale) : (int) (10.0f * scale);
    int y = fft.follow_mouse != 0 ? (int) ((float) mouse_y - 50.0f * scale) : (int) ((float) height - 50.0f * scale);
    readout_box = { std::max (0, x), std::max (0, y), w, h };
    const auto& skin = store->skin_main;
    g.setColour (skin.getColour (COLOUR_DATA_BG));
    g.fillRoundedRectangle (readout_box.toFloat(), 5.0f);

    // 5.
    juce::Colour colour = skin.getColour (COLOUR_DATA_TEXT);
    if (store->values_use_sound_colour != 0)
    {
        // The group index is clamped and the position is wrapped into one group, so id always
        // stays within that group's block of stroke colours.
        const int id = juce::jlimit (0, GROUP_COUNT - 1, store->currentGroup()) * GROUP_SIZE
                       + positiveModulo (view.selected_position, GROUP_SIZE);
        const juce::Colour c (view.is_sound != 0 ? skin.stroke[id] : skin.getColor (COLOUR_SUM_STROKE));
        colour = c.withMultipliedAlpha (0.75f);
    }
    g.setColour (colour);
    g.setFont (juce::Font (12.0f * scale));
    const auto lines = juce::StringArray::fromLines (text);
    const float lineHeight = 12.0f * scale;
    // The first line's middle sits 10 * scale below the box's top, and each later line is one
    // lineHeight lower.
    float top = (float) readout_box.getY() + 10.0f * scale - lineHeight * 0.5f;
    for (auto& line : lines)
    {
        g.drawText (line, juce::Rectangle<float> ((float) readout_box.getX(), top, (float) w, lineHeight),
                    juce::Justification::centredLeft, false);
        top += lineHeight;
    }
}
