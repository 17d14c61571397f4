/*
 * Builds the paint settings page and converts between the skin's packed second-channel colour and
 * four slider offsets. At each opening, the paint mode and the four offsets are copied from the
 * store into file-level variables that the widgets bind to. Moving a widget writes back through
 * its callback, either via setPaintMode or via offsetsToColour into
 * skin_main.second_colour_offset. The DAW colour toggle runs applyDawColours, which copies the
 * host track colours of the current group into the skin; the toggle is placed in the menu only
 * when the store reports a VST3 or standalone instance.
 */
#include "editor/menus/paint_menu.h"
#include "engine/relaxed.h"
#include "engine/setting_ranges.h"
#include "engine/sound_store.h"
#include "engine/track_colour.h"

#include <cmath>

// buildPaintPage replaces this starting value from the store before it builds the list that binds
// to it.
int32_t paint_mode_choice = 2;
TSECOND_COLOUR_OFFSETS second_colour_offsets;

// Each 0..1 component becomes 2c - 1: a hue of 0.25 gives -0.5, and an alpha of 255 gives 1.
TSECOND_COLOUR_OFFSETS coloursToOffsets (uint32_t argb)
{
    const juce::Colour c (argb);
    return { 2.0f * c.getHue() - 1.0f, 2.0f * c.getSaturationHSL() - 1.0f, 2.0f * c.getLightness() - 1.0f,
             2.0f * ((float) c.getAlpha() / 255.0f) - 1.0f };
}

uint32_t offsetsToColour (float hue, float saturation, float lightness, float alpha)
{
    // unit undoes 2c - 1 and holds the result to 0..1, with 0.5 (an offset of 0) given to finiteOr
    // as the fallback. An offset of -0.5 gives 0.25, and 3 gives 1.
    const auto unit = [] (float x) { return juce::jlimit (0.0f, 1.0f, finiteOr ((x + 1.0f) * 0.5f, 0.5f)); };
    const float a = unit (alpha);
    // The default rounding mode rounds a half to the even neighbour: 127.5 gives 128.
    const auto alphaByte = a <= 0.0f ? (juce::uint8) 0
                                     : (a >= 1.0f ? (juce::uint8) 255 : (juce::uint8) std::nearbyint (a * 255.0f));
    // The colour is built opaque and withAlpha then replaces its alpha, so the alpha comes from
    // alphaByte alone.
    return juce::Colour::fromHSL (unit (hue), unit (saturation), unit (lightness), 1.0f).withAlpha (alphaByte).getARGB();
}

void applyDawColours (TSOUND_STORE& store)
{
    auto& skin = store.skin_main;
    if (store.use_daw_colours)
    {
        // The group is clamped to RANGE_GROUP first, so ids run from group x GROUP_SIZE to group x
        // GROUP_SIZE + GROUP_SIZE - 1 for that clamped group.
        const int group = clampToRange (store.currentGroup(), RANGE_GROUP);
        for (int p = 0; p < GROUP_SIZE; ++p)
        {
            const int id = group * GROUP_SIZE + p;
            const auto c = (uint32_t) store.slots[id].track_colour;
            if (c == 0)
                continue;   // the host delivered no colour for this track
            showTrackColour (skin, id, c);
        }
    }
    // The refresh is requested whether the toggle is on or off; when it is off, this function
    // writes no colours.
    relaxedStore (store.refresh_toolbar, 1);
}

void buildPaintPage (TMENU_PAGE& page, const TMENU_CONTEXT& context)
{
    const float s = context.menu_scale;
    const int w = (int) (100.0f * s);
    const int h = (int) (30.0f * s);
    openSettingsPage (page, context, w, h, 0);
    auto& store = *context.store;
    const auto repaint = [context] { repaintScope (context); };

    // The mirrors are refreshed before any widget is built, so the list and the four sliders open
    // on the store's current values.
    paint_mode_choice = clampToRange (store.paint_mode_index, RANGE_PAINT_MODE);
    second_colour_offsets = coloursToOffsets (store.skin_main.second_colour_offset);

    static const juce::StringArray paint_mode_choices { "Stroke", "Fill", "Both" };

    auto& menu = page.menu;
    menu.addSectionHeader ("Paint:");
    menu.addSeparator();
    page.addSized<kiv_listbox> (menu, w, (int) ((float) h * 3.0f), false,
                                "If painting only waveforms stroke/fill or both.", " Paint Mode: ", &paint_mode_choice,
                                paint_mode_choices, 0,
                                [context, &store] (int i)
                                {
                                    // The widget has already written paint_mode_choice; the store
                                    // learns the mode only through setPaintMode.
                                    store.setPaintMode (i);
                                    repaintScope (context);
                                });
    menu.addSeparator();

    // Only builds that receive track colours from the host show the row.
    auto& daw = page.build<kiv_bool> (
        "If vst3 and compatible daw, sounds will inherit daw tracks colors. Note that will override skin colors.",
        "Use Daw colors", &store.use_daw_colours,
        [context, &store]
        {
            applyDawColours (store);
            repaintScope (context);
        });
    // The widget is built either way, so the page owns it even when it is left out of the menu.
    if (relaxedLoad (store.is_vst3) || relaxedLoad (store.is_standalone))
    {
        menu.addCustomItem (1, daw, w, h, false);
        menu.addSeparator();
    }

    juce::PopupMenu gradient;
    gradient.addSectionHeader ("Gradient Mode");
    page.add<kiv_bool> (gradient, "Use a color gradient based on frequnecy content. (Replaces sounds colors) ",
                        "Use Gradient", &store.use_gradient, repaint);
    gradient.addSectionHeader ("Map");
    page.add<kiv_combobox> (gradient, "What kind of gradient map will be used.", " ", &store.gradient.map,
                            store.gradient.map_names, [context, &store] (int i)
                            {
                                // The value written here is always within RANGE_GRADIENT_MAP,
                                // whatever index the widget reports.
                                store.gradient.map = clampToRange (i, RANGE_GRADIENT_MAP);
                                repaintScope (context);
                            });
    gradient.addSectionHeader ("Color correction");
    // The three correction sliders share one range and are 0.8 of a row tall: with h = 36, that is
    // 28.
    const int small = (int) ((float) h * 0.8f);
    const auto& g = RANGE_GRADIENT_CORRECTION;
    page.addSized<kiv_slider> (gradient, w, small, false, "Adjust gain of gradient colors.", "Gain", &store.gradient.gain,
                               g.lo, g.hi, g.fallback, false, repaint);
    page.addSized<kiv_slider> (gradient, w, small, false, "Adjust contrast of gradient colors.", "Contrast",
                               &store.gradient.contrast, g.lo, g.hi, g.fallback, false, repaint);
    page.addSized<kiv_slider> (gradient, w, small, false, "Adjust saturation of gradient colors.", "Saturation",
                               &store.gradient.saturation, g.lo, g.hi, g.fallback, false, repaint);
    menu.addSubMenu ("Gradient mode:", gradient, true);
    menu.addSeparator();

    // Any of the four rewrites the whole colour; the views pick it up when they next paint.
    const auto second = [&store]
    {
        const auto& o = second_colour_offsets;
        store.skin_main.second_colour_offset = offsetsToColour (o.hue, o.saturation, o.lightness, o.alpha);
    };
    juce::PopupMenu colour;
    colour.addSectionHeader ("2nd color offset");
    auto& o = second_colour_offsets;
    // These sliders bind to the mirror, not to the store, which holds one packed ARGB value. A
    // default of 0 stands for a unit value of 0.5.
    page.add<kiv_slider> (colour, "For dual channels curves/waves, controls hue offset of 2nd channel color.", "Hue",
                          &o.hue, -1.0f, 1.0f, 0.0f, false, second);
    page.add<kiv_slider> (colour, "For dual channels curves/waves, controls sat offset of 2nd channel color.", "Sat",
                          &o.saturation, -1.0f, 1.0f, 0.0f, false, second);
    page.add<kiv_slider> (colour, "For dual channels curves/waves, controls lum offset of 2nd channel color.", "Lum",
                          &o.lightness, -1.0f, 1.0f, 0.0f, false, second);
    page.add<kiv_slider> (colour, "For dual channels curves/waves, controls alpha offset of 2nd channel color.", "Alpha",
                          &o.alpha, -1.0f, 1.0f, 0.0f, false, second);
    menu.addSubMenu ("2nd color", colour, true);
    menu.addSeparator();

    // The click that shows the skin editor also closes the menu.
    page.addSized<kiv_button_nocb> (menu, w, h, true, "Show skin editor.", "Edit Skin", [context]
                                    {
                                        if (context.show_skin_editor)
                                            context.show_skin_editor();
                                    });
    menu.addSectionHeader (" ");
}

void showPaintMenu (const TMENU_CONTEXT& context)
{
    showPage (buildPaintPage, context);
}
