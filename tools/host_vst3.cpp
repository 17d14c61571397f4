// The VST3 build hosted through the framework's own hosting: the framework loads the
// module, creates the instance and runs its processing; we add the play head, the
// state as the plug-in's component state and the identity the factory publishes.
#include "tools/host_display_settings.h"
#include "tools/host_editor_window.h"
#include "tools/host_play_head.h"
#include "tools/host_plugin.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <cstring>
#include <filesystem>

namespace
{
// The framework's VST3 client appends its own private data to the component state:
// an int64 0, the private data, its size as int64 and this marker. What comes before
// is the plug-in's own block.
constexpr char FRAMEWORK_TRAILER_MARKER[] = "JUCEPrivateData";

size_t pluginPartOf (const juce::MemoryBlock& state)
{
    const size_t size = state.getSize();
    const size_t marker = sizeof (FRAMEWORK_TRAILER_MARKER) - 1;
    const auto* bytes = static_cast<const char*> (state.getData());

    if (size < marker + 2 * sizeof (uint64_t)
        || std::memcmp (bytes + size - marker, FRAMEWORK_TRAILER_MARKER, marker) != 0)
        return size;

    uint64_t privateSize = 0;
    std::memcpy (&privateSize, bytes + size - marker - sizeof (uint64_t), sizeof (uint64_t));
    if (privateSize > size - marker - 2 * sizeof (uint64_t))
        return size;

    return size - marker - 2 * sizeof (uint64_t) - (size_t) privateSize;
}

// The class id's last word, held big-endian in a TUID everywhere (the COM-compatible
// layout of Windows reorders only the first two words).
uint32_t lastWordOf (const Steinberg::TUID id)
{
    uint32_t word = 0;
    for (int i = 12; i < 16; ++i)
        word = (word << 8) | (uint8_t) id[i];
    return word;
}

class HOST_VST3 final : public HOST_PLUGIN
{
public:
    HOST_VST3 (std::unique_ptr<juce::AudioPluginInstance> loaded, const juce::PluginDescription& found)
        : instance (std::move (loaded)), description (found), play_head (transport, 44100.0)
    {
        instance->setPlayHead (&play_head);
    }

    ~HOST_VST3() override
    {
        closeEditor();
        release();
        instance->setPlayHead (nullptr);
    }

    juce::String formatName() const override { return "VST3"; }

    bool prepare (double sampleRate, int maximumBlockSize) override
    {
        release();
        if (! takeProcessingValues (sampleRate, maximumBlockSize))
            return false;

        play_head.setSampleRate (sampleRate);
        scratch.setSize (MAX_CHANNELS, maximumBlockSize);
        midi.ensureSize (256);
        instance->prepareToPlay (sampleRate, maximumBlockSize);
        prepared = true;
        return true;
    }

    void release() override
    {
        if (prepared)
            instance->releaseResources();
        prepared = false;
    }

    bool process (float* const* channels, int numChannels, int numSamples) override
    {
        if (! fitsPreparedBlock (numChannels, numSamples))
            return false;

        // The framework's buffer must hold every channel the plug-in has; missing
        // ones come from silent scratch.
        const int pluginChannels = std::max (instance->getTotalNumInputChannels(),
                                             instance->getTotalNumOutputChannels());
        const int total = std::min (MAX_CHANNELS, std::max (numChannels, pluginChannels));
        float* pointers[MAX_CHANNELS] {};
        for (int ch = 0; ch < total; ++ch)
        {
            if (ch < numChannels)
                pointers[ch] = channels[ch];
            else
            {
                pointers[ch] = scratch.getWritePointer (ch);
                juce::FloatVectorOperations::clear (pointers[ch], numSamples);
            }
        }

        juce::AudioBuffer<float> buffer (pointers, total, numSamples);
        instance->processBlock (buffer, midi);
        midi.clear();
        return true;
    }

    void addNoteOn (int channel, int note, uint8_t velocity, int sampleOffset) override
    {
        midi.addEvent (juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel),
                                                  juce::jlimit (0, 127, note), velocity),
                       std::max (0, sampleOffset));
    }

    bool getState (juce::MemoryBlock& destination) override
    {
        juce::MemoryBlock whole;
        instance->getStateInformation (whole);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (whole.getData(), (int) whole.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock state;
        if (component == nullptr || ! state.fromBase64Encoding (component->getAllSubText()))
            return false;

        destination.replaceAll (state.getData(), pluginPartOf (state));
        return true;
    }

    void setState (const void* data, int sizeInBytes) override
    {
        if (data == nullptr || sizeInBytes < 0)
            return;

        // Only the component state, as a host restoring an older project sends it.
        juce::XmlElement state ("VST3PluginState");
        state.createNewChildElement ("IComponent")
            ->addTextElement (juce::MemoryBlock (data, (size_t) sizeInBytes).toBase64Encoding());
        juce::MemoryBlock whole;
        juce::AudioProcessor::copyXmlToBinary (state, whole);
        instance->setStateInformation (whole.getData(), (int) whole.getSize());
    }

    bool setTrackProperties (const juce::String& trackName, juce::Colour colour) override
    {
        // The framework's hosting hands them to the controller's setChannelContextInfos.
        instance->updateTrackProperties ({ trackName, colour });
        return true;
    }

    juce::String name() override { return description.name; }
    juce::String vendor() override { return description.manufacturerName; }
    juce::String version() override { return description.version; }
    std::optional<int32_t> versionNumber() override { return std::nullopt; }

    std::optional<uint32_t> uniqueId() override
    {
        // The plug-in code is the last word of the class ids; the controller's is the
        // one a component hands out.
        struct VISITOR : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override
            {
                Steinberg::TUID id {};
                if (auto* component = client.getIComponentPtr())
                    if (component->getControllerClassId (id) == Steinberg::kResultOk)
                        code = lastWordOf (id);
            }
            std::optional<uint32_t> code;
        } visitor;

        instance->getExtensions (visitor);
        return visitor.code;
    }

    // The programs as the plug-in publishes them in its root unit's program list, where a
    // host's conformance check reads them: the framework's hosting lists programs only when
    // there is a program-change parameter, which one program does not get.
    int numPrograms() override
    {
        int count = 0;
        withRootProgramList ([&] (Steinberg::Vst::IUnitInfo&, const Steinberg::Vst::ProgramListInfo& list)
                             { count = (int) list.programCount; });
        return count;
    }

    juce::String programName (int index) override
    {
        juce::String name;
        withRootProgramList ([&] (Steinberg::Vst::IUnitInfo& units, const Steinberg::Vst::ProgramListInfo& list)
        {
            Steinberg::Vst::String128 text {};
            if (index >= 0 && index < (int) list.programCount
                && units.getProgramName (list.id, index, text) == Steinberg::kResultOk)
                name = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
        });
        return name;
    }

    int numParameters() override { return instance->getParameters().size(); }
    double tailSeconds() override { return instance->getTailLengthSeconds(); }
    int latencySamples() override { return instance->getLatencySamples(); }

    std::optional<bool> bypassed() override
    {
        if (auto* bypass = instance->getBypassParameter())
            return bypass->getValue() >= 0.5f;
        return std::nullopt;
    }

    std::optional<bool> supportsLayout (const juce::AudioChannelSet& input,
                                        const juce::AudioChannelSet& output) override
    {
        // While active the framework cannot ask the plug-in.
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return askWhileReleased ([&] { return instance->checkBusesLayoutSupported (layout); });
    }

    bool openEditor() override
    {
        if (window != nullptr)
            return true;
        provideDisplaySettings();
        auto* editor = instance->createEditorIfNeeded();
        if (editor == nullptr)
            return false;
        window = std::make_unique<HOST_EDITOR_WINDOW> (description.name, editor);
        return true;
    }

    void closeEditor() override { window.reset(); }
    bool isEditorOpen() const override { return window != nullptr; }

private:
    // Calls use with the plug-in's unit info and its root unit's program list, when it has one.
    void withRootProgramList (const std::function<void (Steinberg::Vst::IUnitInfo&, const Steinberg::Vst::ProgramListInfo&)>& use)
    {
        struct VISITOR : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;
        instance->getExtensions (visitor);
        if (visitor.component == nullptr)
            return;

        Steinberg::Vst::IUnitInfo* units = nullptr;
        if (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, reinterpret_cast<void**> (&units)) != Steinberg::kResultOk
            || units == nullptr)
            return;

        Steinberg::Vst::UnitInfo root {};
        for (int i = 0; i < units->getUnitCount(); ++i)
            if (units->getUnitInfo (i, root) == Steinberg::kResultOk && root.id == Steinberg::Vst::kRootUnitId)
                break;
        if (root.id == Steinberg::Vst::kRootUnitId && root.programListId != Steinberg::Vst::kNoProgramListId)
        {
            for (int i = 0; i < units->getProgramListCount(); ++i)
            {
                Steinberg::Vst::ProgramListInfo list {};
                if (units->getProgramListInfo (i, list) == Steinberg::kResultOk && list.id == root.programListId)
                {
                    use (*units, list);
                    break;
                }
            }
        }
        units->release();
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    HOST_PLAY_HEAD play_head;
    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    std::unique_ptr<HOST_EDITOR_WINDOW> window;
};
} // namespace

std::unique_ptr<HOST_PLUGIN> loadVst3Plugin (const juce::File& bundle, juce::String& error)
{
    provideDisplaySettings();   // before the plug-in's framework opens the display
    // The build hands the bundle over as ".../Contents/x86_64-linux/../..".
    // UTF-8 both ways: a narrow path on Windows would go through the ANSI code page.
    const auto normal = std::filesystem::u8path (bundle.getFullPathName().toRawUTF8()).lexically_normal().u8string();
    auto path = juce::String::fromUTF8 (normal.c_str()).trimCharactersAtEnd ("/\\");
   #ifdef _WIN32
    // The framework's Windows hosting opens the module file inside the bundle.
    const juce::File folder (path);
    if (folder.isDirectory())
        path = folder.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (folder.getFileName()).getFullPathName();
   #endif

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, path);
    if (types.isEmpty())
    {
        error = "no VST3 plug-in found in " + path;
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*types[0], 44100.0, 512, error);
    if (instance == nullptr)
    {
        error = "the VST3 plug-in in " + path + " did not load: " + error;
        return nullptr;
    }

    return std::make_unique<HOST_VST3> (std::move (instance), *types[0]);
}
