/*
 * Builds the FFT settings page and the helpers its controls call. Most controls bind straight to a
 * global FFT setting or to a field of the store's FFT block. Their callbacks then rebuild whatever
 * depends on the value, such as the axis, the spectrogram row table, the tilt tables or the frame
 * length. Changes that reshape the arrays the audio frames use are made inside a THANDOVER_REBUILD
 * on fft_handover, or through a control whose write_guard points at it. The octave and 1/3-octave
 * presets derive bar counts and smooth factors from the current sample rate, size and lowest bin.
 */
#include "editor/menus/fft_menu.h"
#include "engine/fft_config.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "engine/spectrum_settings.h"
#include "views/fft_tables.h"

#include <cmath>

int octaveBands (int k, double fs, int size, double lowestBin)
{
    // The sample rate cancels out: octaves = log2 ((fs / 2) / (fs / size × lowestBin)) = log2
    // (size / (2 × lowestBin)). For example, size 4096 with lowest bin 2 gives log2 (1024) = 10
    // octaves.
    const double octaves = std::log10 ((fs * 0.5) / (fs / (double) size * lowestBin)) / std::log10 (2.0);
    const double bands = std::round ((double) k * octaves);
    // A zero rate gives 0 / 0 = NaN, and a zero size or lowest bin gives a zero or infinite ratio
    // whose log is infinite. Both cases fall back to the low end of the bar-count range.
    if (! std::isfinite (bands))
        return RANGE_FFT_BAR_COUNT.lo;
    // Finite results are held to 4..255. A lowest bin above Nyquist gives negative octaves and so
    // 4, while k = 3 over 10 octaves gives 30.
    return (int) juce::jlimit (4.0, 255.0, bands);
}

float smoothFactorForBands (int bands)
{
    // Maps 4 bands to 0 and 255 bands to 1 linearly; for example, 30 bands give 26 / 251 ≈ 0.104
    // and 10 bands give 6 / 251 ≈ 0.024.
    return (float) juce::jlimit (0.0, 1.0, (double) (bands - 4) / 251.0);
}

void applyFftRate (TSOUND_STORE& store)
{
    // The frame length and the images the audio frames write change together.
    THANDOVER_REBUILD rebuild (fft_handover);
    // Clamped in place before use, so the stored index and the frame length derived from it agree.
    store.fft.rate_index = clampToRange (store.fft.rate_index, RANGE_FFT_RATE_INDEX);
    relaxedStore (store.fft.frame_length, fftFrameLength (store.fft.rate_index, relaxedLoad (store.rate_factor)));   // audio blocks read it outside this hand-over
    // Runs while the guard object is still alive, with the store's current y-resolution exponent.
    store.resizeSpectrograms (store.fft.spectro.y_res_exponent);
}

void applyFftLowEnd (TSOUND_STORE& store, int index)
{
    {
        // The guard lives only until the closing brace: the index and the lowest bin change under
        // it, and the row table and axis are rebuilt after it has gone out of scope.
        THANDOVER_REBUILD rebuild (fft_handover);
        fft_low_end_index = clampToRange (index, RANGE_FFT_LOW_END);
        updateLowestBin();
    }
    buildSpectroRowTable (spectroRowsForExponent (store.fft.spectro.y_res_exponent));
    axisRebuild();
}

void applyEnhanceBass (TSOUND_STORE& store)
{
    // The toggle wrote fft_enhance_bass under its own write guard (set in buildFftPage); this
    // callback only rebuilds what depends on that byte.
    axisRebuild();
    buildSpectroRowTable (spectroRowsForExponent (store.fft.spectro.y_res_exponent));
    armBinGridFlash();
}

void buildFftPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    const float s = context.menu_scale;
    // The width and height passed scale with the menu, for example 225 and 45 at menu scale 1.5.
    openSettingsPage (page, context, (int) (150.0f * s), (int) (30.0f * s), 150);
    auto& store = *context.store;
    auto& fft = store.fft;
    // Both lambdas capture by reference and are kept as control callbacks, so they rely on the
    // store outliving the page.
    const auto redraw = [&store] { spectrumRedraw (store); };
    const auto clearCurves = [&fft] { fft.clearAll(); };

    // The combo mirrors are refreshed from the current order and window at each build. Size index
    // i maps back to order i + FFT_ORDER_MIN in its callback, and the clamp makes an order outside
    // the list still show a valid row.
    fft_size_choice = clampToRange (fft_order - FFT_ORDER_MIN, RANGE_FFT_SIZE_INDEX);
    fft_window_choice = clampToRange (fft_window_type, RANGE_FFT_WINDOW);

    static const juce::StringArray fft_size_choices { "1K", "2K", "4K", "8K", "16K", "32K" };
    static const juce::StringArray fft_rate_labels { "128 - very high", "256 - high", "512 - medium", "1k - low",
                                                     "2k - very low" };
    static const juce::StringArray window_choices { "Rectangular", "Triangular", "Hann", "Hamming", "Blackman",
                                                    "Blackman Harris", "FlatTop", "Kaiser" };
    static const juce::StringArray fft_grid_choices { " Off", " Simple", "Simple -no dB-", " Detail", "Detail -no dB-" };
    static const juce::StringArray low_end_choices { "~5.4 Hz", "~10.7 Hz", "~21.5 Hz", "~43 Hz", "~86 Hz" };

    auto& menu = page.menu;
    menu.addSectionHeader ("FFT settings");
    menu.addSeparator();
    page.add<kiv_combobox> (menu, "FFT buffer size. Trade off between temporal Vs frequency precision. (dft: 4k)",
                            " FFT size: ", &fft_size_choice, fft_size_choices,
                            [&fft] (int i) { setFftOrder (fft, i + FFT_ORDER_MIN); });
    page.add<kiv_combobox> (menu, "How often fft is recomputed in samples / spectro time resolution.", " Rate: ",
                            &fft.rate_index, fft_rate_labels, [&store] (int) { applyFftRate (store); });
    page.add<kiv_combobox> (menu, "What windowing method will be used when performing FFT. (dft: Hann)", " Window: ",
                            &fft_window_choice, window_choices, [] (int i) { setFftWindow (i); });
    menu.addSeparator();
    page.add<kiv_bool> (menu, "Optimize freqs path for faster drawing response time, showing max per pixel in hi freqs.",
                        "Optimize redux", &fft.optimize_redux, nullptr);
    menu.addSeparator();
    page.add<kiv_slider> (menu, "Range Maximum dB value (at top left of screen) Rclic: dft: (0 dB).", "Max dB",
                          &fft_max_db, RANGE_FFT_MAX_DB.lo, RANGE_FFT_MAX_DB.hi, RANGE_FFT_MAX_DB.fallback, false, redraw);
    page.add<kiv_slider> (menu, "Range Minimum dB value (at bottom left of screen). Rclic: dft(-60 dB).", "Min dB",
                          &fft_min_db, RANGE_FFT_MIN_DB.lo, RANGE_FFT_MIN_DB.hi, RANGE_FFT_MIN_DB.fallback, false, redraw);
    menu.addSeparator();
    auto& avgDecay = page.add<kiv_slider> (
        menu, "Averaging ratio (at 0 shows the max of spectrum, higher value = more real time). Rclic: dft(0.08).",
        "Avg Decay", &fft_avg_decay, RANGE_FFT_AVG_DECAY.lo, RANGE_FFT_AVG_DECAY.hi, RANGE_FFT_AVG_DECAY.fallback, true,
        nullptr);
    // Precision is set after the slider is built, so the slider re-reads its value to show three
    // decimals.
    avgDecay.decimals = 3;
    avgDecay.refreshFromValue();
    menu.addSeparator();
    page.add<kiv_combobox> (menu, "What kind of grid for FFT. (dft: simple)", " Grid: ", &fft.grid, fft_grid_choices,
                            [&store] (int) { spectrumRedraw (store); });
    menu.addSeparator();
    // The layout of the level arrays follows this byte: it changes only while no frame runs.
    auto& bass = page.add<kiv_bool> (menu, "Improves frequency resolution of low end.", "Enhance Bass", &fft_enhance_bass,
                                     [&store] { applyEnhanceBass (store); });
    bass.write_guard = &fft_handover;
    menu.addColumnBreak();

    // A blank header opens the second column started by the column break.
    menu.addSectionHeader (" ");
    menu.addSeparator();

    juce::PopupMenu smooth;
    smooth.addSectionHeader ("Smooth:");
    page.add<kiv_bool> (smooth, {}, "Use Smooth", &fft_use_smooth, [] { axisRebuild(); });
    auto& smoothFactor = page.add<kiv_slider> (smooth, {}, "Smooth factor", &fft_smooth_factor,
                                               RANGE_FFT_SMOOTH_FACTOR.lo, RANGE_FFT_SMOOTH_FACTOR.hi,
                                               RANGE_FFT_SMOOTH_FACTOR.fallback, true, nullptr);
    const auto smoothPreset = [&smoothFactor] (int k)
    {
        // The factor is written behind the slider, so the slider is refreshed and repainted. For
        // example, size 4096 with lowest bin 2 gives 10 octaves, so "1/3 octave" yields 30 bands
        // and a factor of about 0.104.
        fft_smooth_factor = smoothFactorForBands (octaveBands (k, fft_sample_rate, fft_size, fft_lowest_bin));
        smoothFactor.refreshFromValue();
        smoothFactor.repaint();
        axisRebuild();
    };
    page.add<kiv_button_nocb> (smooth, "Smoothing of approx an octave when unzoomed.", "octave",
                               [smoothPreset] { smoothPreset (1); });
    page.add<kiv_button_nocb> (smooth, "Smoothing of approx 1/3 octave when unzoomed.", "1/3 octave",
                               [smoothPreset] { smoothPreset (3); });
    // Added only after all its items, because JUCE's addSubMenu stores a copy of the menu as it
    // stands at that moment.
    menu.addSubMenu ("Smooth", smooth, true);
    menu.addSeparator();

    juce::PopupMenu tilt;
    page.add<kiv_bool> (tilt, "If using tilt compensation.", "Use Tilt", &fft_use_tilt,
                        [&fft] { fft.use_tilt = fft_use_tilt; });
    page.add<kiv_slider_Tilt> (tilt, "Tilt factor. Rclic: dft (0.5 = -3 dB/oct constant power = flat pink noise).",
                               "Tilt", &fft_tilt, RANGE_FFT_TILT.lo, RANGE_FFT_TILT.hi, RANGE_FFT_TILT.fallback, false,
                               [] { buildTiltTables(); });
    menu.addSubMenu ("Tilt:", tilt, true);
    menu.addSeparator();

    juce::PopupMenu peaks;
    auto& peaksCurve = page.add<kiv_bool> (peaks, "If also show max peaks path.", "Peaks curve", &fft_peaks_curve, clearCurves);
    // Toggling peaks clears the curves, and the byte itself changes under the hand-over guard, as
    // "Enhance Bass" does.
    peaksCurve.write_guard = &fft_handover;
    page.add<kiv_slider> (peaks, "How fast peaks curve will decay", "Peaks Decay", &fft_peaks_decay,
                          RANGE_FFT_PEAKS_DECAY.lo, RANGE_FFT_PEAKS_DECAY.hi, RANGE_FFT_PEAKS_DECAY.fallback, false, nullptr);
    menu.addSubMenu ("Peaks:", peaks, true);
    menu.addSeparator();

    juce::PopupMenu paint;
    page.add<kiv_bool> (paint, "If drawing path stroke.", "Stroke", &fft.stroke, nullptr);
    page.add<kiv_bool> (paint, "If drawing path fill.", "Fill", &fft.fill, nullptr);
    menu.addSubMenu ("Paint:", paint, true);
    menu.addSeparator();

    juce::PopupMenu collisions;
    page.add<kiv_bool> (collisions, "If FFT is on, show colliding frequencies across active sounds.", "Show Collisions",
                        &store.show_collisions, nullptr);
    page.add<kiv_slider> (collisions, "Collision scale. Higher values makes more sensitive detections.", "Collision scale",
                          &store.collision_scale, RANGE_COLLISION_SCALE.lo, RANGE_COLLISION_SCALE.hi,
                          RANGE_COLLISION_SCALE.fallback, true, nullptr);
    page.add<kiv_slider_Tilt> (collisions,
                               "Collision tilt: Higher values banlance more toward hi freqs. 0.5=constant power(pink noise)",
                               "Collision tilt", &store.collision_tilt, RANGE_COLLISION_TILT.lo, RANGE_COLLISION_TILT.hi,
                               RANGE_COLLISION_TILT.fallback, false, nullptr);
    menu.addSubMenu ("Collisions:", collisions, true);
    menu.addSeparator();

    juce::PopupMenu bars;
    page.add<kiv_bool> (bars, "Shows bars freq response", "Use Bars", &fft_use_bars, [] { axisRebuild(); });
    page.add<kiv_bool> (bars, "Add lum per bar", "Color per bar", &fft_colour_per_bar, nullptr);
    page.add<kiv_slider> (bars, "Mix intensity colour.", "Color mix", &fft_colour_mix, RANGE_FFT_COLOUR_MIX.lo,
                          RANGE_FFT_COLOUR_MIX.hi, RANGE_FFT_COLOUR_MIX.fallback, false, nullptr);
    auto& barCount = page.add<kiv_sliderInt> (bars, "Number of bars.", "Nb bars", &fft_bar_count, RANGE_FFT_BAR_COUNT.lo,
                                              RANGE_FFT_BAR_COUNT.hi, 64, true, nullptr);
    const auto barPreset = [&barCount] (int k)
    {
        // Same count as the smooth preset, written straight into the bar count: 10 for "octave"
        // and 30 for "1/3 octave" at size 4096 with lowest bin 2.
        fft_bar_count = octaveBands (k, fft_sample_rate, fft_size, fft_lowest_bin);
        barCount.refreshFromValue();
        barCount.repaint();
    };
    page.add<kiv_button_nocb> (bars, "Each bar will represent approx an octave when unzoomed.", "octave",
                               [barPreset] { barPreset (1); });
    page.add<kiv_button_nocb> (bars, "Each bar will represent approx 1/3 octave when unzoomed.", "1/3 octave",
                               [barPreset] { barPreset (3); });
    menu.addSubMenu ("Bars", bars, true);
    menu.addSeparator();

    juce::PopupMenu more;
    page.add<kiv_bool> (more, "If will show spectrum stacked or ovelapped in stack mode.", "Stack FFT", &fft.stack_fft, nullptr);
    page.add<kiv_bool> (more, "If zoom will also zoom in spectrum.", "Zoom FFT", &fft.zoom_fft, nullptr);
    page.add<kiv_bool> (more, "If showing datas infos like Hz, Note, dB...", "Show Datas", &fft.show_values, nullptr);
    page.add<kiv_bool> (more, "If datas infos will follow mouse cursor or remain static.", "Follow mouse",
                        &fft.follow_mouse, nullptr);
    page.add<kiv_bool> (more, "When layer mode and both wavs and fft, if show wavs as layers or sum.", "Layers/Sum",
                        &store.layers_as_sum, nullptr);
    menu.addSubMenu ("More options", more, true);
    menu.addSeparator();

    auto& inspect = page.add<kiv_bool> (menu, "If on will show the max spectrum. Will reset datas on toggle.",
                                        "Inspect Max", &fft_inspect_max, clearCurves);
    inspect.write_guard = &fft_handover;
    page.add<kiv_combobox> (menu,
                            "Min Hz at left.(if going less than 20 Hz need high fft size (>=8k) for precise results)",
                            " Low end min: ", &fft_low_end_index, low_end_choices,
                            [&store] (int i) { applyFftLowEnd (store, i); });
    // Found by its label, which must match the one passed above exactly, leading space included.
    // The guard then covers the combo's own write of fft_low_end_index.
    page.find (" Low end min: ")->write_guard = &fft_handover;
    menu.addSectionHeader (" ");
}

void showFftMenu (const TMENU_CONTEXT& context)
{
    showPage (buildFftPage, context, [context] { refreshCellAndScope (context, FFT_PAGE_CELL); });
}
