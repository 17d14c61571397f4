// The toolbar scene of `make demo` (demo_toolbar.h).
#include "tools/demo_toolbar.h"
#include "tools/host_editor_window.h"
#include "tools/host_message_loop.h"
#include "tools/host_screenshot.h"
#include "engine/preset.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Renames an instance (and switches it on or off) through its own state block.
void setNameAndEnabled (HOST_PLUGIN& plugin, const char* name, bool enabled)
{
    // The block is edited in place only when it has the size of a whole TPRESET, so every offset
    // below lands inside it; otherwise the instance keeps its state unchanged.
    juce::MemoryBlock block;
    if (! plugin.getState (block) || block.getSize() != sizeof (TPRESET))
        return;
    auto* bytes = static_cast<char*> (block.getData());
    char* field = bytes + offsetof (TPRESET, view) + offsetof (TPRESET_VIEW, sound_name);
    // Clearing the field first zero-pads it, and copying at most PRESET_TEXT_SIZE - 1 bytes leaves
    // at least one zero at the end, so a long name is cut but stays terminated.
    std::memset (field, 0, PRESET_TEXT_SIZE);
    std::strncpy (field, name, PRESET_TEXT_SIZE - 1);
    bytes[offsetof (TPRESET, view) + offsetof (TPRESET_VIEW, enabled)] = enabled ? 1 : 0;
    plugin.setState (block.getData(), (int) block.getSize());
}
}

bool writeToolbarDemo (const juce::File& bundle, const juce::File& out)
{
    tolerateDisplayErrors();
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    const double sines[] = { 100.0, 150.0, 225.0 };
    const char* names[] = { "drums", "bass", "pad" };

    std::vector<std::unique_ptr<HOST_PLUGIN>> plugins;
    for (int i = 0; i < 3; ++i)
    {
        juce::String error;
        auto plugin = loadVst3Plugin (bundle, error);
        if (plugin == nullptr || ! plugin->prepare (rate, blockSize))
        {
            std::fprintf (stderr, "toolbar scene: %s\n", error.toRawUTF8());
            return false;
        }
        // "drums" and "bass" stay on; "pad" (index 2) is switched off.
        setNameAndEnabled (*plugin, names[i], i != 2);
        plugin->setTransport (runningTransport (120.0));
        plugins.push_back (std::move (plugin));
    }

    // Only the first instance shows an editor; the other two still process each block so its
    // toolbar has three playing instances to show.
    if (! plugins[0]->openEditor())
    {
        std::fprintf (stderr, "toolbar scene: no editor\n");
        return false;
    }

    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);
    float* channels[] = { left.data(), right.data() };
    double phases[3] = {};
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // Each block advances `played` by 1000 * 480 / 48000 = 10 ms, so the loop runs 120 blocks.
    for (double played = 0.0; played < 1200.0; played += 1000.0 * blockSize / rate)
    {
        for (size_t p = 0; p < plugins.size(); ++p)
        {
            const double step = 2.0 * juce::MathConstants<double>::pi * sines[p] / rate;
            for (int i = 0; i < blockSize; ++i)
            {
                left[(size_t) i] = 0.3f * (float) std::sin (phases[p]);
                right[(size_t) i] = 0.2f * (float) std::sin (phases[p] * 1.01);
                // Wrapping at 100 turns instead of one keeps the right channel continuous too: at
                // the wrap its phase jumps by 1.01 * 200π = 202π, a whole 101 turns.
                phases[p] = std::fmod (phases[p] + step, 2.0 * juce::MathConstants<double>::pi * 100.0);
            }
            plugins[p]->process (channels, 2, blockSize);
            advanceTransport (plugins[p]->getTransport(), blockSize, rate);
        }
        // Waits until wall-clock time catches up with the audio played, and at least 1 ms, so the
        // meters move at real speed.
        const auto wait = (int) std::ceil (start + played - juce::Time::getMillisecondCounterHiRes());
        runMessageLoopFor (juce::jmax (1, wait));
    }
    runMessageLoopFor (200);

    const auto window = captureHostWindow();
    plugins.clear();
    if (! window.isValid())
    {
        std::fprintf (stderr, "toolbar scene: no picture\n");
        return false;
    }

    // The window, and under it the toolbar (35 pixels above the 16-pixel console) twice as large.
    const int scale = 2;
    // The bar sits 16 pixels above the bottom; for a window 480 high it spans rows 429 to 463.
    const juce::Rectangle<int> bar (0, window.getHeight() - 35 - 16, window.getWidth(), 35);
    juce::Image picture (juce::Image::RGB, window.getWidth() * scale, window.getHeight() + bar.getHeight() * scale + 8, true);
    {
        juce::Graphics g (picture);
        g.fillAll (juce::Colours::black);
        // The image is twice the window's width, so an offset of half a width centres the window.
        g.drawImageAt (window, window.getWidth() / 2, 0);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (window, 0, window.getHeight() + 8, bar.getWidth() * scale, bar.getHeight() * scale,
                     bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight());
    }
    return savePng (picture, out);
}
