// `make demo`, the meters' picture: the editor at 1280 x 480 with the right panel open, the
// correlation meter above the VU meter, over a live stereo signal whose channels differ (a
// louder left sine and a quieter right one lagging it by a sixth of a turn, with an overtone).
// The settings travel in the state block the host hands over before the editor opens.
#include "engine/preset.h"
#include "tools/host_screenshot.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
    template <typename T>
    void poke (juce::MemoryBlock& block, size_t offset, T value)
    {
        if (offset + sizeof (T) <= block.getSize())
            std::memcpy (static_cast<char*> (block.getData()) + offset, &value, sizeof (T));
    }
}

bool demoMeters (const juce::File& bundle, const juce::File& out)
{
    juce::String error;
    auto plugin = loadVst3Plugin (bundle, error);
    juce::MemoryBlock state;
    if (plugin == nullptr || ! plugin->getState (state))
    {
        std::fprintf (stderr, "meters picture: %s\n", plugin == nullptr ? error.toRawUTF8() : "no state block");
        return false;
    }

    poke<int32_t> (state, offsetof (TPRESET, editor_width), 1280);
    poke<int32_t> (state, offsetof (TPRESET, editor_height), 480);
    poke<float> (state, offsetof (TPRESET, view) + offsetof (TPRESET_VIEW, scope_width), 0.7f);
    poke<float> (state, offsetof (TPRESET, meters_split), 0.5f);
    poke<uint8_t> (state, offsetof (TPRESET, show_corrolometer), 1);
    poke<uint8_t> (state, offsetof (TPRESET, show_vu_meter), 1);
    poke<uint8_t> (state, offsetof (TPRESET, vu_always_lr), 1);
    poke<uint8_t> (state, offsetof (TPRESET, vu_orient), 2);   // automatic: lies flat in a wide panel
    plugin->setState (state.getData(), (int) state.getSize());

    TSCREENSHOT_RUN run;
    run.seconds = 2.0;
    run.window_position = { 600, 560 };
    const double rate = run.sample_rate;
    double phase = 0.0;
    run.source = [&phase, rate] (float* left, float* right, int n)
    {
        const double twoPi = juce::MathConstants<double>::twoPi;
        for (int i = 0; i < n; ++i)
        {
            left[i] = (float) (0.6 * std::sin (phase));
            right[i] = (float) (0.3 * std::sin (phase - twoPi / 6.0) + 0.08 * std::sin (3.0 * phase));
            phase = std::fmod (phase + twoPi * 110.0 / rate, twoPi);
        }
    };

    const auto image = playAndCaptureEditor (*plugin, run, error);
    plugin->closeEditor();
    plugin.reset();
    if (! image.isValid() || ! savePng (image, out))
    {
        std::fprintf (stderr, "no meters picture: %s\n", error.toRawUTF8());
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}
