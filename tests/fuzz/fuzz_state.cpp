// libFuzzer target: arbitrary bytes into the state calls of live processors, then saves.
// Each input is given as it stands (every length), laid over a whole 13152-byte block
// and cut to a 664-byte legacy block, to a host restore and to a default-file restore,
// among three live instances so that swaps, copies and conflicts meet real positions.
#include "engine/processor.h"
#include "tests/fuzz/fuzz_home.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    constexpr int INSTANCE_COUNT = 3;

    struct TFUZZ_WORLD
    {
        // A private HOME, set before anything else: no default preset, skin or log of the
        // machine takes part.
        juce::File home = makePrivateFuzzHome();
        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<TrelvikAudioProcessor> instances[INSTANCE_COUNT];
        std::vector<uint8_t> baseline;   // a packed block the inputs are laid over

        TFUZZ_WORLD()
        {
            for (auto& p : instances)
                p = std::make_unique<TrelvikAudioProcessor>();
            juce::MemoryBlock chunk;
            instances[0]->getStateInformation (chunk);
            const auto* bytes = static_cast<const uint8_t*> (chunk.getData());
            baseline.assign (bytes, bytes + chunk.getSize());
        }

        ~TFUZZ_WORLD()
        {
            for (auto& p : instances)
                p.reset();
            home.deleteRecursively();
        }
    };

    TFUZZ_WORLD* world = nullptr;

    void save (TrelvikAudioProcessor& p)
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        if (chunk.getSize() != (size_t) PRESET_SIZE)
            std::abort();
        p.record.packPreset (true);
    }
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    world = new TFUZZ_WORLD();   // a libFuzzer run keeps it for the process
    return 0;
}

// The replay test's end: the processors go with their positions, the framework's
// initialisation and the private HOME, so the rest of the test process finds none of them.
void endFuzzWorld()
{
    delete world;
    world = nullptr;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& w = *world;
    auto& target = *w.instances[size % INSTANCE_COUNT];
    auto& other = *w.instances[(size + 1) % INSTANCE_COUNT];

    // As it stands: any length, most of them refused.
    target.setStateInformation (data, (int) size);
    save (target);

    // Laid over a whole block, and cut to a legacy block.
    std::vector<uint8_t> image (w.baseline);
    if (size > 0)
        std::memcpy (image.data(), data, std::min (size, image.size()));
    target.setStateInformation (image.data(), PRESET_SIZE);
    save (target);
    other.setStateInformation (image.data(), PRESET_LEGACY_SIZE);
    save (other);

    // The same bytes from the default preset file.
    if (other.record.receivePreset (image.data(), image.size()))
    {
        other.record.preset.view.instance_index = (uint8_t) other.record.instance_index;
        other.record.applyPreset (true);
    }
    save (other);
    return 0;
}
