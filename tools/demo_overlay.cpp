// The overlay scene of `make demo`: a live signal under the reference dB line, markers A
// and B with their labels and distance, the peak read-out, the loudness block, and a
// measurement box held open by a CTRL drag of the real pointer when the picture is taken.
#include "tools/demo_overlay.h"

#include "engine/preset.h"
#include "tools/host_plugin.h"
#include "tools/host_x_input.h"
#include "tools/host_screenshot.h"

#include <cmath>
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

bool writeOverlayDemo (const juce::File& bundle, const juce::File& out, juce::String& error)
{
    auto plugin = loadVst3Plugin (bundle, error);
    if (plugin == nullptr)
        return false;

    TSCREENSHOT_RUN run;
    run.seconds = 3.5;   // the short-term loudness needs 3 s
    if (! plugin->prepare (run.sample_rate, run.block_size))
    {
        error = "the plug-in refused to prepare";
        return false;
    }

    // The overlay's options through the instance's own state block, as a project restores them.
    juce::MemoryBlock state;
    if (! plugin->getState (state) || state.getSize() != sizeof (TPRESET))
    {
        error = "no state block to start from";
        return false;
    }
    const size_t view = offsetof (TPRESET, view);
    poke<uint8_t> (state, view + offsetof (TPRESET_VIEW, show_ref_db_lines), 1);
    poke<uint8_t> (state, view + offsetof (TPRESET_VIEW, show_ref_time_lines), 1);
    poke<uint8_t> (state, view + offsetof (TPRESET_VIEW, show_lufs), 1);
    poke<float> (state, view + offsetof (TPRESET_VIEW, db_line), -6.02f);
    poke<float> (state, view + offsetof (TPRESET_VIEW, marker_a), 0.2f);
    poke<float> (state, view + offsetof (TPRESET_VIEW, marker_b), 0.8f);
    poke<int32_t> (state, offsetof (TPRESET, lufs_show_bits), -1);
    poke<uint8_t> (state, offsetof (TPRESET, lufs_placement), 0);
    plugin->setState (state.getData(), (int) state.getSize());

    // Two cycles of a slow swell carrying a 330 Hz tone: a shape to measure, a level to hear.
    const double rate = run.sample_rate;
    int64_t sample = 0;
    run.source = [rate, &sample] (float* left, float* right, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++sample)
        {
            const double t = (double) sample / rate;
            const double swell = 0.55 * std::sin (2.0 * juce::MathConstants<double>::pi * 4.0 * t);
            left[i] = right[i] = (float) (swell + 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 330.0 * t));
        }
    };

    // Near the end, a CTRL drag from 38 % to 58 % of the width, held while the picture is taken.
    HOST_X_INPUT pointer;
    run.window_position = { 720, 640 };
    const auto origin = run.window_position;
    const juce::Point<int> from (origin.x + 365, origin.y + 30), to (origin.x + 557, origin.y + 30);
    bool pressed = false;
    run.on_block = [&] (double played)
    {
        if (! pointer.isAvailable() || played < 3000.0)
            return;
        if (! pressed)
        {
            pointer.moveTo (from);
            pointer.control (true);
            pointer.button (1, true);
            pressed = true;
            return;
        }
        const double f = juce::jlimit (0.0, 1.0, (played - 3000.0) / 300.0);
        pointer.moveTo (from + ((to - from).toDouble() * f).roundToInt());
    };

    const auto image = playAndCaptureEditor (*plugin, run, error);
    if (pressed)
    {
        pointer.button (1, false);
        pointer.control (false);
        pointer.moveTo ({ 1919, 0 });
    }
    plugin->closeEditor();
    plugin.reset();
    if (! image.isValid())
        return false;
    if (! savePng (image, out))
    {
        error = "could not write " + out.getFullPathName();
        return false;
    }
    return true;
}
