/*
 * Builds the spectrogram settings page, whose rows bind straight to fields of store.fft.spectro.
 * Several rows have no callback and take effect through the written value alone. The Y resolution
 * and colour map lists call into the store and into the colour map builder. The alpha, only and
 * show rows flag a spectrum redraw. After the page closes, the Img cell is refreshed and the scope
 * repainted.
 */
#include "editor/menus/spectrogram_menu.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"

void buildSpectrogramPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    const float s = context.menu_scale;
    // The left offset of 50 pixels is fixed and not scaled by s; with s = 1.2, rows are 180 by 36.
    openSettingsPage (page, context, (int) (150.0f * s), (int) (30.0f * s), 50);
    auto& store = *context.store;
    auto& sp = store.fft.spectro;
    const auto redraw = [&store] { spectrumRedraw (store); };

    static const juce::StringArray y_rez_choices { "512", "1024", "2048", "4096" };
    static const juce::StringArray spectro_orient_choices { "Horizontal", "H inverted", "Vertical", "V inverted" };

    auto& menu = page.menu;
    menu.addSectionHeader ("Spectrogram");
    menu.addSeparator();
    page.add<kiv_bool> (menu, "Rather than history, overlay the last fft frame only / real time.", "Spectro RT mode",
                        &sp.realtime, nullptr);
    // The images and the row table are rebuilt inside fft_handover by the store.
    page.add<kiv_combobox> (menu, "Y rez of FFT image. 512 lower cpu, increase if wanna zoom in hi freqs.", " Y rez: ",
                            &sp.y_res_index, y_rez_choices,
                            [&store] (int i) { store.resizeSpectrograms (clampToRange (i, RANGE_SPECTRO_Y_RES)); });
    page.add<kiv_combobox> (menu, "What color map will be used.", " Color: ", &sp.colour_map, sp.colour_map_names,
                            [] (int i) { buildSpectroColorMap (i); });
    page.add<kiv_bool> (menu, "If will tint with sound hue in sound mode", "Tint from sound", &sp.tint_from_sound, nullptr);
    menu.addSeparator();
    page.add<kiv_slider> (menu, "Bias/gamma of spectrogram.", "Spectro Bias ", &sp.bias, RANGE_SPECTRO_BIAS.lo,
                          RANGE_SPECTRO_BIAS.hi, RANGE_SPECTRO_BIAS.fallback, true, nullptr);
    page.add<kiv_slider> (menu, "Gain of spectrogram.", "Spectro Gain ", &sp.gain, RANGE_SPECTRO_GAIN.lo,
                          RANGE_SPECTRO_GAIN.hi, RANGE_SPECTRO_GAIN.fallback, true, nullptr);
    page.add<kiv_bool> (menu, "If scrolling or fixed sync.", "Spectro scroll", &sp.scroll, nullptr);
    page.add<kiv_combobox> (menu, "Where will the spectrogram be placed.", " Orient: ", &sp.orientation,
                            spectro_orient_choices, nullptr);
    page.add<kiv_slider> (menu, "Opacity of spectrogram.", "Spectro Alpha ", &sp.alpha, RANGE_SPECTRO_ALPHA.lo,
                          RANGE_SPECTRO_ALPHA.hi, RANGE_SPECTRO_ALPHA.fallback, false, redraw);
    page.add<kiv_bool> (menu, "Show Spectrogram only or with curves", "Spectro only", &sp.only, redraw);
    page.add<kiv_bool> (menu, "Show Spectrogram", "Spectrogram", &sp.show, redraw);
    menu.addSeparator();
}

void showSpectrogramMenu (const TMENU_CONTEXT& context)
{
    // The after-close lambda copies the context, since showPage returns while the page is still
    // open and this reference may be gone by the time the page closes.
    showPage (buildSpectrogramPage, context, [context] { refreshCellAndScope (context, SPECTROGRAM_PAGE_CELL); });
}
