// trelvik_host --vst3 PATH --vst2 PATH [--seconds N]
// The check `make install` runs on the installed plug-ins: each build is loaded, fed a
// sine over a running transport at 120 bpm in 512-sample blocks, must hand back its
// input bit for bit and must save a 13152-byte state block. One report line per build;
// the exit code is non-zero when anything failed.
#include "tools/host_options.h"
#include "tools/host_plugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstring>
#include <iostream>

namespace
{
// The same rate drives prepare, the sine's phase and the block count.
constexpr double RATE = 44100.0;
constexpr int BLOCK = 512;
constexpr double TEMPO = 120.0;
constexpr size_t STATE_SIZE = 13152;

struct TJOB_RESULT
{
    int blocks = 0;
    int differing_blocks = 0;
    int refused_blocks = 0;
    size_t state_size = 0;
    bool state_given = false;
};

TJOB_RESULT playSine (HOST_PLUGIN& plugin, double seconds)
{
    TJOB_RESULT result;
    // The input is kept apart from the buffer the plug-in writes into, so the comparison is
    // against untouched samples.
    juce::AudioBuffer<float> input (2, BLOCK);
    juce::AudioBuffer<float> work (2, BLOCK);

    auto transport = runningTransport (TEMPO);

    // E.g. 3 s gives 3 * 44100 / 512 = 258.4, rounded up to 259 blocks; any positive length plays
    // at least one block.
    const int totalBlocks = std::max (1, (int) std::ceil (seconds * RATE / BLOCK));
    // The sample index runs across blocks, so the sine stays continuous at block edges.
    int64_t sample = 0;
    for (int b = 0; b < totalBlocks; ++b)
    {
        for (int i = 0; i < BLOCK; ++i, ++sample)
        {
            const auto phase = juce::MathConstants<double>::twoPi * 440.0 * (double) sample / RATE;
            input.setSample (0, i, (float) (0.5 * std::sin (phase)));
            // Left is 440 Hz at 0.5 and right 660 Hz at 0.25, so swapped channels also show as a
            // difference.
            input.setSample (1, i, (float) (0.25 * std::sin (phase * 1.5)));
        }
        work.makeCopyOf (input, true);

        plugin.setTransport (transport);
        // A refused block is not compared; a block that differs counts once even when both
        // channels differ.
        if (! plugin.process (work.getArrayOfWritePointers(), 2, BLOCK))
            ++result.refused_blocks;
        else
            for (int ch = 0; ch < 2; ++ch)
                if (std::memcmp (work.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * BLOCK) != 0)
                {
                    ++result.differing_blocks;
                    break;
                }
        ++result.blocks;
        advanceTransport (transport, BLOCK, RATE);
    }

    juce::MemoryBlock state;
    // Both whether a state was given and its size are kept, since the check needs both.
    result.state_given = plugin.getState (state);
    result.state_size = state.getSize();
    return result;
}

// Loads, plays and reports one build. True when every check held.
bool checkBuild (const juce::String& format, const juce::String& path, double seconds)
{
    juce::String error;
    // Any format other than "VST3" is loaded as VST 2.
    auto plugin = format == "VST3" ? loadVst3Plugin (juce::File (path), error)
                                   : loadVst2Plugin (juce::File (path), error);
    if (plugin == nullptr)
    {
        std::cout << format << ": FAILED: " << error << std::endl;
        return false;
    }

    const bool prepared = plugin->prepare (RATE, BLOCK);
    const auto result = playSine (*plugin, seconds);
    // Prepare is not a gate for playing, but a failed prepare still fails the build.
    const bool ok = prepared && result.refused_blocks == 0 && result.differing_blocks == 0
                 && result.state_given && result.state_size == STATE_SIZE;

    // A build with no unique id is shown with code 0.
    std::cout << plugin->formatName() << ": " << plugin->name() << " " << plugin->version()
              << " by " << plugin->vendor() << " ('" << fourCharacterCode (plugin->uniqueId().value_or (0)) << "')"
              << ": " << result.blocks << " blocks of " << BLOCK << " at 120 bpm, "
              << (result.differing_blocks == 0 && result.refused_blocks == 0
                      ? juce::String ("output identical to input")
                      : juce::String (result.differing_blocks) + " blocks changed, "
                            + juce::String (result.refused_blocks) + " refused")
              << ", state " << (result.state_given ? juce::String ((int) result.state_size) + " bytes" : juce::String ("not given"))
              << ": " << (ok ? "OK" : "FAILED") << std::endl;
    return ok;
}

// Exit code 2 marks a usage error, apart from 1 for a failed check.
int usage()
{
    std::cerr << "usage: trelvik_host --vst3 PATH --vst2 PATH [--seconds N]" << std::endl;
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String vst3, vst2, secondsText;
    if (! readOptions (argc, argv, { { "--vst3", &vst3 }, { "--vst2", &vst2 }, { "--seconds", &secondsText } }))
        return usage();
    double seconds = 3.0;
    if (secondsText.isNotEmpty())
    {
        seconds = secondsText.getDoubleValue();
        // The negated test also rejects NaN; text that is not a number reads as 0 and is rejected
        // too.
        if (! (seconds > 0.0 && seconds <= 600.0))
            return usage();
    }
    // Either path alone is enough.
    if (vst3.isEmpty() && vst2.isEmpty())
        return usage();

    // The framework starts only once the options have been accepted.
    juce::ScopedJuceInitialiser_GUI framework;
    bool ok = true;
    if (vst3.isNotEmpty())
        ok = checkBuild ("VST3", vst3, seconds) && ok;
    if (vst2.isNotEmpty())
        ok = checkBuild ("VST 2", vst2, seconds) && ok;
    return ok ? 0 : 1;
}
