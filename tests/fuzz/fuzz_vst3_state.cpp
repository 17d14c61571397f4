// libFuzzer target: arbitrary bytes as the component state a VST3 host restores, through the
// plug-in's VST3 client (compiled into this program from the build's patched copy, with the
// plug-in's shared code, as the VST3 build holds them): IComponent::setState on a memory
// stream, then the state saved again. Each input goes as it stands, and after the block the
// instance saves, so that a trailer the input ends with meets a real block.
// Threads: the calls come from the fuzzing thread, as a host's UI thread makes them while
// the client's own message thread runs (no editor open).
#include "engine/preset.h"
#include "tests/fuzz/fuzz_home.h"

#include <juce_core/juce_core.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
    // What the client appends to our block on a save: a zero word, its private data (the
    // bypass), the private data's size and its marker.
    constexpr size_t CLIENT_TRAILER_SIZE = 60;

    struct TFUZZ_CLIENT
    {
        juce::File home = makePrivateFuzzHome();
        Steinberg::Vst::IComponent* component = nullptr;
        std::vector<uint8_t> block;   // the block as the instance saved it first

        TFUZZ_CLIENT()
        {
            auto* factory = GetPluginFactory();
            if (factory == nullptr)
                std::abort();
            for (Steinberg::int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
            {
                Steinberg::PClassInfo info {};
                if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                    && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                    factory->createInstance (info.cid, Steinberg::Vst::IComponent::iid,
                                             reinterpret_cast<void**> (&component));
            }
            factory->release();
            if (component == nullptr || component->initialize (nullptr) != Steinberg::kResultOk)
                std::abort();

            const auto saved = save();
            block.assign (saved.begin(), saved.end() - (std::ptrdiff_t) CLIENT_TRAILER_SIZE);
        }

        void restore (const void* data, size_t size)
        {
            Steinberg::MemoryStream stream (const_cast<void*> (data), (Steinberg::TSize) size);
            component->setState (&stream);
        }

        // The saved state: always our whole block and the client's trailer.
        std::vector<uint8_t> save()
        {
            Steinberg::MemoryStream stream;
            if (component->getState (&stream) != Steinberg::kResultOk
                || stream.getSize() != (Steinberg::TSize) (PRESET_SIZE + CLIENT_TRAILER_SIZE))
                std::abort();
            const auto* bytes = reinterpret_cast<const uint8_t*> (stream.getData());
            return { bytes, bytes + stream.getSize() };
        }
    };

    TFUZZ_CLIENT* client = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    client = new TFUZZ_CLIENT();   // kept for the process, as a libFuzzer run keeps it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& c = *client;

    // An empty stream is no state; the client is never handed one.
    if (size > 0)
        c.restore (data, size);
    c.save();

    std::vector<uint8_t> state (c.block);
    state.insert (state.end(), data, data + size);
    c.restore (state.data(), state.size());
    c.save();
    return 0;
}
