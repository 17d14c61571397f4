// trelvik_windows_check --vst3 PATH --vst2 PATH [--seed N]
// The check `make windows-check` runs under Wine on the Windows builds (it runs on the
// Linux builds just as well). First the platform layer's answers, then for each build: identity, the input handed back bit for
// bit over blocks of random sizes, the 13152-byte state block saved and restored, two
// instances of the build sharing one store, and the editor opened and closed in a host
// window. One line per check; the exit code is non-zero when any failed.
#include "engine/preset.h"
#include "platform/display.h"
#include "platform/platform.h"
#include "tools/host_editor_window.h"
#include "tools/host_message_loop.h"
#include "tools/host_options.h"
#include "tools/host_plugin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <iostream>

namespace
{
constexpr uint32_t PLUGIN_CODE = ('Q' << 24) | ('w' << 16) | ('v' << 8) | 't';
constexpr int LARGEST_BLOCK = 4096;
constexpr int RANDOM_BLOCKS = 400;
constexpr size_t IDENTITY_OFFSET = offsetof (TPRESET, preset_id);   // renewed by every save
constexpr size_t IDENTITY_SIZE = sizeof (TPRESET::preset_id);
constexpr size_t POSITION_OFFSET = offsetof (TPRESET, view) + offsetof (TPRESET_VIEW, instance_index);
constexpr size_t INTERPOLATION_OFFSET = offsetof (TPRESET, interpolation);   // a process-wide setting

using LOADER = std::unique_ptr<HOST_PLUGIN> (*) (const juce::File&, juce::String&);

struct TCHECKS
{
    juce::String build;
    int failed = 0;

    void report (const juce::String& what, bool ok, const juce::String& detail = {})
    {
        std::cout << build << ": " << what << (detail.isEmpty() ? juce::String() : " (" + detail + ")")
                  << ": " << (ok ? "OK" : "FAILED") << std::endl;
        if (! ok)
            ++failed;
    }
};

// Whether two state blocks are equal apart from the identity of the save.
bool sameApartFromIdentity (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    if (a.getSize() != b.getSize())
        return false;
    for (size_t i = 0; i < a.getSize(); ++i)
        if ((i < IDENTITY_OFFSET || i >= IDENTITY_OFFSET + IDENTITY_SIZE) && a[i] != b[i])
            return false;
    return true;
}

juce::MemoryBlock stateOf (HOST_PLUGIN& plugin)
{
    juce::MemoryBlock block;
    if (! plugin.getState (block))
        block.reset();
    return block;
}

// Random stereo blocks of random sizes over a running transport; the plug-in must hand
// every one back unchanged. Returns the count of blocks that differed or were refused.
int passThroughRandomBlocks (HOST_PLUGIN& plugin, juce::Random& random, double rate)
{
    juce::AudioBuffer<float> input (2, LARGEST_BLOCK);
    juce::AudioBuffer<float> work (2, LARGEST_BLOCK);
    auto transport = runningTransport (120.0);
    int bad = 0;
    for (int block = 0; block < RANDOM_BLOCKS; ++block)
    {
        const int size = 1 + random.nextInt (LARGEST_BLOCK);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < size; ++i)
                input.setSample (ch, i, random.nextFloat() * 2.0f - 1.0f);
        work.makeCopyOf (input, true);
        if (block % 7 == 0)
            plugin.addNoteOn (1, 60, 100, size / 2);

        plugin.setTransport (transport);
        bool same = plugin.process (work.getArrayOfWritePointers(), 2, size);
        for (int ch = 0; ch < 2 && same; ++ch)
            same = std::memcmp (work.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * (size_t) size) == 0;
        if (! same)
            ++bad;
        advanceTransport (transport, size, rate);
    }
    return bad;
}

void checkBuild (TCHECKS& checks, LOADER load, const juce::File& file, juce::Random& random)
{
    juce::String error;
    auto plugin = load (file, error);
    checks.report ("loads", plugin != nullptr, plugin == nullptr ? error : file.getFullPathName());
    if (plugin == nullptr)
        return;

    const auto code = plugin->uniqueId().value_or (0);
    checks.report ("identity", plugin->name() == "Trelvik_Pro" && plugin->vendor() == "Quorrel"
                                   && plugin->version() == "1.3.10" && code == PLUGIN_CODE,
                   plugin->name() + " " + plugin->version() + " by " + plugin->vendor() + " '" + fourCharacterCode (code) + "'");

    constexpr double rate = 48000.0;
    const bool prepared = plugin->prepare (rate, LARGEST_BLOCK);
    const int bad = prepared ? passThroughRandomBlocks (*plugin, random, rate) : RANDOM_BLOCKS;
    checks.report ("input handed back bit for bit", prepared && bad == 0,
                   juce::String (RANDOM_BLOCKS) + " blocks of 1.." + juce::String (LARGEST_BLOCK) + " samples, "
                       + juce::String (bad) + " changed");

    // Save, change one setting in the block, restore, save again.
    const auto saved = stateOf (*plugin);
    bool roundTrip = saved.getSize() == (size_t) PRESET_SIZE;
    if (roundTrip)
    {
        auto changed = saved;
        changed[INTERPOLATION_OFFSET] = (char) (saved[INTERPOLATION_OFFSET] == 1 ? 2 : 1);
        plugin->setState (changed.getData(), (int) changed.getSize());
        roundTrip = sameApartFromIdentity (stateOf (*plugin), changed);
        plugin->setState (saved.getData(), (int) saved.getSize());
        roundTrip = roundTrip && sameApartFromIdentity (stateOf (*plugin), saved);
    }
    checks.report ("state block saved and restored", roundTrip, juce::String ((int) saved.getSize()) + " bytes");

    // A second instance of the same build claims the next position of the same store,
    // and a block restored into one sets the shared settings the other saves.
    auto second = load (file, error);
    bool shared = second != nullptr && second->prepare (rate, 512);
    juce::String detail = second == nullptr ? error : juce::String();
    if (shared)
    {
        const auto first = stateOf (*plugin);
        const auto other = stateOf (*second);
        shared = first.getSize() == (size_t) PRESET_SIZE && other.getSize() == (size_t) PRESET_SIZE
              && first[POSITION_OFFSET] != other[POSITION_OFFSET];
        detail = "positions " + juce::String ((int) (uint8_t) first[POSITION_OFFSET]) + " and "
               + juce::String ((int) (uint8_t) other[POSITION_OFFSET]);

        auto changed = first;
        changed[INTERPOLATION_OFFSET] = (char) (first[INTERPOLATION_OFFSET] == 1 ? 2 : 1);
        plugin->setState (changed.getData(), (int) changed.getSize());
        shared = shared && stateOf (*second)[INTERPOLATION_OFFSET] == changed[INTERPOLATION_OFFSET];
        plugin->setState (first.getData(), (int) first.getSize());
    }
    checks.report ("two instances share one store", shared, detail);
    second.reset();

    // The editor in a host window while the audio goes on.
    bool editor = plugin->openEditor() && plugin->isEditorOpen();
    juce::AudioBuffer<float> silence (2, 512);
    for (int block = 0; block < 25 && editor; ++block)
    {
        runMessageLoopFor (20);
        silence.clear();
        editor = plugin->process (silence.getArrayOfWritePointers(), 2, 512);
    }
    plugin->closeEditor();
    checks.report ("editor opened and closed", editor && ! plugin->isEditorOpen());
}

// The platform layer's answers in this process: on Windows every one must be known.
void checkPlatform (TCHECKS& checks)
{
    const auto documents = platform::documentsFolder();
    const auto name = platform::computerName();
    const auto system = platform::operatingSystemName();

    tolerateDisplayErrors();
    juce::Component probe;
    probe.setBounds (100, 100, 200, 100);
    probe.addToDesktop (0);
    probe.setVisible (true);
    runMessageLoopFor (50);
    const auto hz = platform::monitorRefreshHz (probe);
    probe.removeFromDesktop();

   #ifdef _WIN32
    const bool known = documents != juce::File() && name.isNotEmpty() && system.startsWith ("Windows ") && hz.has_value();
   #else
    const bool known = documents != juce::File() && system.isNotEmpty();   // Xvfb reports no refresh rate
   #endif
    checks.report ("answers", known, "Documents " + documents.getFullPathName() + ", computer " + name + ", " + system
                                         + ", monitor " + (hz ? juce::String (*hz) + " Hz" : juce::String ("unknown")));
}

int usage()
{
    std::cerr << "usage: trelvik_windows_check --vst3 PATH --vst2 PATH [--seed N]" << std::endl;
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String vst3, vst2, seedText;
    if (! readOptions (argc, argv, { { "--vst3", &vst3 }, { "--vst2", &vst2 }, { "--seed", &seedText } })
        || vst3.isEmpty() || vst2.isEmpty())
        return usage();
    const juce::int64 seed = seedText.isNotEmpty() ? seedText.getLargeIntValue() : juce::Time::currentTimeMillis();

    juce::ScopedJuceInitialiser_GUI framework;
    std::cout << "random seed " << seed << std::endl;
    juce::Random random (seed);

    TCHECKS platformChecks { "platform" };
    checkPlatform (platformChecks);
    TCHECKS vst3Checks { "VST3" };
    checkBuild (vst3Checks, &loadVst3Plugin, juce::File (vst3), random);
    TCHECKS vst2Checks { "VST 2" };
    checkBuild (vst2Checks, &loadVst2Plugin, juce::File (vst2), random);

    const int failed = platformChecks.failed + vst3Checks.failed + vst2Checks.failed;
    std::cout << (failed == 0 ? juce::String ("all checks passed") : juce::String (failed) + " checks failed") << std::endl;
    return failed == 0 ? 0 : 1;
}
