// The VST 2 build loaded by a small loader of our own over the free FST headers: the
// framework's VST 2 hosting overruns a heap buffer with them (it writes speaker
// arrangements into a header-sized block), so we make the calls ourselves, in the
// order hosts make them.
#include "tools/host_display_settings.h"
#include "tools/host_editor_window.h"
#include "tools/host_plugin.h"

// The headers mark their guessed opcodes deprecated (and carry #warning notes, which
// tools/CMakeLists.txt silences for this file).
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/vst2.x/aeffectx.h>

#ifdef _WIN32
 #define WIN32_LEAN_AND_MEAN
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

#include <cstring>
#include <vector>

namespace
{
// The system's library calls: a DLL on Windows, a shared object elsewhere.
#ifdef _WIN32
void* openLibrary (const juce::String& path, juce::String& why)
{
    // The wide-character call keeps paths that are not in the ANSI code page intact.
    auto* module = LoadLibraryW (path.toWideCharPointer());
    if (module == nullptr)
        why = "error " + juce::String ((int) GetLastError());
    return (void*) module;
}
void* findSymbol (void* library, const char* name)  { return (void*) GetProcAddress ((HMODULE) library, name); }
void closeLibrary (void* library)                    { FreeLibrary ((HMODULE) library); }
#else
void* openLibrary (const juce::String& path, juce::String& why)
{
    // RTLD_NOW makes unresolved symbols fail here instead of in a later call; RTLD_LOCAL keeps the
    // plug-in's symbols from resolving references in libraries loaded later.
    void* handle = dlopen (path.toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* error = dlerror();
        // dlerror returns null when no failure text is pending; "?" stands in then.
        why = error != nullptr ? error : "?";
    }
    return handle;
}
void* findSymbol (void* library, const char* name)  { return dlsym (library, name); }
void closeLibrary (void* library)                    { dlclose (library); }
#endif

// addNoteOn drops any note past 64 in one block.
constexpr int MAX_MIDI_EVENTS = 64;
constexpr int TEXT_ROOM = 256;   // the plug-in writes at most 65 bytes into any text

// VstEvents with room for our events (the header declares a flexible array).
struct TVST2_EVENT_LIST
{
    int num_events = 0;
    VstIntPtr reserved = 0;
    VstEvent* events[MAX_MIDI_EVENTS] {};
};
// process casts this list to VstEvents for effProcessEvents, so the events array must sit where
// the header puts it.
static_assert (offsetof (TVST2_EVENT_LIST, events) == offsetof (VstEvents, events), "event list layout");

// VstSpeakerArrangement with room for the speakers it may describe.
struct TVST2_ARRANGEMENT
{
    // The defaults describe stereo, which is what layout_in and layout_out start as.
    int type = kSpeakerArrStereo;
    int num_channels = 2;
    VstSpeakerProperties speakers[HOST_PLUGIN::MAX_CHANNELS] {};
};
static_assert (offsetof (TVST2_ARRANGEMENT, speakers) == offsetof (VstSpeakerArrangement, speakers), "arrangement layout");

// The arrangement types this loader can ask about.
std::optional<TVST2_ARRANGEMENT> arrangementFor (const juce::AudioChannelSet& set)
{
    TVST2_ARRANGEMENT arrangement;
    // Only mono, stereo and 5.1 are mapped; any other set makes supportsLayout answer with no
    // opinion. num_channels comes from the set, e.g. 6 for 5.1.
    if (set == juce::AudioChannelSet::mono())
        arrangement.type = kSpeakerArrMono;
    else if (set == juce::AudioChannelSet::stereo())
        arrangement.type = kSpeakerArrStereo;
    else if (set == juce::AudioChannelSet::create5point1())
        arrangement.type = kSpeakerArr51;
    else
        return std::nullopt;
    arrangement.num_channels = set.size();
    return arrangement;
}

using VST2_ENTRY = AEffect* (*) (audioMasterCallback);

class HOST_VST2;
// Set only for the length of one entry-point call, so only one plug-in can be inside its entry
// point at a time.
HOST_VST2* host_being_loaded = nullptr;   // answers the callbacks made before effOpen

class HOST_VST2 final : public HOST_PLUGIN
{
public:
    // The host owns the handle from here on; the destructor closes it.
    explicit HOST_VST2 (void* openedLibrary) : library (openedLibrary) {}

    ~HOST_VST2() override
    {
        // Teardown runs in the reverse of setup: editor closed, processing stopped, effect closed,
        // and only then the library unloaded, because the effect's code lives in that library.
        if (effect != nullptr)
        {
            closeEditor();
            release();
            dispatch (effClose);
            effect = nullptr;
        }
        if (library != nullptr)
            closeLibrary (library);
    }

    // Calls the entry point and opens the effect. False (with why) when it is no VST 2 plug-in.
    bool open (juce::String& error)
    {
        auto entry = reinterpret_cast<VST2_ENTRY> (findSymbol (library, "VSTPluginMain"));
        if (entry == nullptr)
            entry = reinterpret_cast<VST2_ENTRY> (findSymbol (library, "main"));
        if (entry == nullptr)
        {
            error = "no VSTPluginMain entry";
            return false;
        }

        // The effect's resvd1 does not point here yet, so callbacks made inside the entry call
        // find this host through the global.
        host_being_loaded = this;
        effect = entry (&hostCallback);
        host_being_loaded = nullptr;

        // The magic number tells a real AEffect apart from anything else the entry point may
        // return.
        if (effect == nullptr || effect->magic != kEffectMagic)
        {
            effect = nullptr;
            error = "the entry point returned no effect";
            return false;
        }

        // resvd1 is set before effOpen so that callbacks made during effOpen already resolve to
        // this host.
        effect->resvd1 = reinterpret_cast<VstIntPtr> (this);
        dispatch (effOpen);
        return true;
    }

    juce::String formatName() const override { return "VST 2"; }

    bool prepare (double sampleRate, int maximumBlockSize) override
    {
        // Releasing first means a second prepare stops processing before the new rate and block
        // size go in.
        release();
        if (! takeProcessingValues (sampleRate, maximumBlockSize))
            return false;

        // Each channel gets a slot of the block length; with maximumBlockSize 480, channel 2's
        // slot starts at 960.
        input_storage.assign ((size_t) (HOST_PLUGIN::MAX_CHANNELS * maximumBlockSize), 0.0f);
        spare_outputs.assign ((size_t) (HOST_PLUGIN::MAX_CHANNELS * maximumBlockSize), 0.0f);

        // Rate, block size, mains on, then start: the order hosts use. The rate travels in the
        // float argument.
        dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch (effSetBlockSize, 0, maximumBlockSize);
        dispatch (effMainsChanged, 0, 1);
        dispatch (effStartProcess);
        prepared = true;
        return true;
    }

    void release() override
    {
        if (! prepared)
            return;
        // The reverse of prepare: stop processing, then mains off.
        dispatch (effStopProcess);
        dispatch (effMainsChanged, 0, 0);
        prepared = false;
    }

    bool process (float* const* channels, int numChannels, int numSamples) override
    {
        // Only processReplacing is called; a plug-in without it gets no audio.
        if (! fitsPreparedBlock (numChannels, numSamples) || effect->processReplacing == nullptr)
            return false;

        // The plug-in's own channel counts are clamped so the pointer arrays below cannot
        // overflow.
        const int numInputs = juce::jlimit (0, HOST_PLUGIN::MAX_CHANNELS, (int) effect->numInputs);
        const int numOutputs = juce::jlimit (0, HOST_PLUGIN::MAX_CHANNELS, (int) effect->numOutputs);
        float* inputs[HOST_PLUGIN::MAX_CHANNELS] {};
        float* outputs[HOST_PLUGIN::MAX_CHANNELS] {};

        // The plug-in reads its own copy of the input and writes the caller's channels.
        for (int ch = 0; ch < numInputs; ++ch)
        {
            // Outputs are the caller's buffers, so inputs are copied first; the plug-in can then
            // write output 0 before it reads input 1. Inputs past the caller's channels are
            // silent.
            inputs[ch] = input_storage.data() + ch * max_block;
            if (ch < numChannels)
                std::memcpy (inputs[ch], channels[ch], sizeof (float) * (size_t) numSamples);
            else
                std::memset (inputs[ch], 0, sizeof (float) * (size_t) numSamples);
        }
        for (int ch = 0; ch < numOutputs; ++ch)
            outputs[ch] = ch < numChannels ? channels[ch] : spare_outputs.data() + ch * max_block;

        if (num_midi > 0)
        {
            // The events go out just before processReplacing, so their deltaFrames count within
            // this block; num_midi is reset so each note is sent only once.
            TVST2_EVENT_LIST list;
            list.num_events = num_midi;
            for (int i = 0; i < num_midi; ++i)
                list.events[i] = reinterpret_cast<VstEvent*> (&midi_events[i]);
            dispatch (effProcessEvents, 0, 0, &list);
            num_midi = 0;
        }

        effect->processReplacing (effect, inputs, outputs, numSamples);
        return true;
    }

    void addNoteOn (int channel, int note, uint8_t velocity, int sampleOffset) override
    {
        if (num_midi >= MAX_MIDI_EVENTS)
            return;
        VstMidiEvent event {};
        event.type = kVstMidiType;
        event.byteSize = (int) sizeof (VstMidiEvent);
        // Negative offsets become 0.
        event.deltaFrames = std::max (0, sampleOffset);
        // Channel 1 to 16 becomes the low nibble 0 to 15, so channel 10 gives status 0x99;
        // velocity is capped at 127.
        event.midiData[0] = (unsigned char) (0x90 | (juce::jlimit (1, 16, channel) - 1));
        event.midiData[1] = (unsigned char) juce::jlimit (0, 127, note);
        event.midiData[2] = (unsigned char) std::min<int> (velocity, 127);
        midi_events[num_midi++] = event;
    }

    bool getState (juce::MemoryBlock& destination) override
    {
        void* chunk = nullptr;
        // effGetChunk returns the size and points `chunk` at memory the plug-in owns, so the bytes
        // are copied at once.
        const auto size = dispatch (effGetChunk, 0, 0, &chunk);
        if (size <= 0 || chunk == nullptr)
            return false;
        destination.replaceAll (chunk, (size_t) size);
        return true;
    }

    void setState (const void* data, int sizeInBytes) override
    {
        if (data == nullptr || sizeInBytes < 0)
            return;
        // The size goes in the value argument and the data in ptr; the dispatcher takes a
        // non-const pointer.
        dispatch (effSetChunk, 0, sizeInBytes, const_cast<void*> (data));
    }

    juce::String name() override { return text (effGetEffectName); }
    juce::String vendor() override { return text (effGetVendorString); }

    // VST 2 carries only the number 0x00MMmmbb; the text is read from it.
    juce::String version() override
    {
        // This class always returns a value from versionNumber. For example, 0x00010203 reads
        // "1.2.3".
        const auto number = (uint32_t) *versionNumber();
        return juce::String ((number >> 16) & 0xFFu) + "." + juce::String ((number >> 8) & 0xFFu)
             + "." + juce::String (number & 0xFFu);
    }

    std::optional<int32_t> versionNumber() override { return (int32_t) dispatch (effGetVendorVersion); }
    std::optional<uint32_t> uniqueId() override { return (uint32_t) effect->uniqueID; }
    int numPrograms() override { return effect->numPrograms; }

    juce::String programName (int index) override
    {
        // The current program's name comes from effGetProgramName; other programs use the indexed
        // call, whose 0 return means no name.
        if (index == (int) dispatch (effGetProgram))
            return text (effGetProgramName);
        char buffer[TEXT_ROOM] {};
        if (dispatch (effGetProgramNameIndexed, index, 0, buffer) == 0)
            return {};
        return juce::String::fromUTF8 (buffer);
    }

    int numParameters() override { return effect->numParams; }

    double tailSeconds() override
    {
        const auto samples = dispatch (effGetTailSize);
        // Samples become seconds, e.g. 4800 at 48000 Hz give 0.1 s; without a positive sample rate
        // the answer is 0.
        return sample_rate > 0.0 ? (double) samples / sample_rate : 0.0;
    }

    int latencySamples() override { return effect->initialDelay; }
    // No bypass state or track properties are offered to a VST 2 plug-in here.
    std::optional<bool> bypassed() override { return std::nullopt; }
    bool setTrackProperties (const juce::String&, juce::Colour) override { return false; }

    std::optional<bool> supportsLayout (const juce::AudioChannelSet& input,
                                        const juce::AudioChannelSet& output) override
    {
        auto in = arrangementFor (input);
        auto out = arrangementFor (output);
        // A layout with no VST 2 arrangement cannot be asked about.
        if (! in || ! out)
            return std::nullopt;

        return askWhileReleased ([&]
        {
            // The plug-in takes an accepted layout at once; put back the one it had.
            const bool supported = dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&*in), &*out) != 0;
            if (supported)
                dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&layout_in), &layout_out);
            return supported;
        });
    }

    bool openEditor() override
    {
        // A second call keeps the open editor.
        if (window != nullptr)
            return true;
        if ((effect->flags & effFlagsHasEditor) == 0)
            return false;
        provideDisplaySettings();

        // 400 x 300 is the fallback size when the plug-in reports no rectangle.
        auto* area = new juce::Component();
        area->setSize (400, 300);
        resizeToEditor (*area);
        window = std::make_unique<HOST_EDITOR_WINDOW> (name(), area);

        // The native handle is the parent the plug-in draws into; without one the window is
        // dropped.
        auto* handle = window->nativeHandle();
        if (handle == nullptr)
        {
            window.reset();
            return false;
        }

        dispatch (effEditOpen, 0, 0, handle);
        // The rectangle is asked again after effEditOpen, as a plug-in may know its size only
        // then.
        resizeToEditor (*area);
        return true;
    }

    void closeEditor() override
    {
        if (window == nullptr)
            return;
        // The plug-in closes its view before the parent window it lives in is destroyed.
        dispatch (effEditClose);
        window.reset();
    }

    bool isEditorOpen() const override { return window != nullptr; }

private:
    static VstIntPtr hostCallback (AEffect* from, int opcode, int, VstIntPtr, void* const ptr, float)
    {
        // Before open sets resvd1, the host is the one being loaded; otherwise it is null or the
        // owner stored in the effect.
        auto* host = from != nullptr && from->resvd1 != 0 ? reinterpret_cast<HOST_VST2*> (from->resvd1)
                                                          : host_being_loaded;
        switch (opcode)
        {
            // 2400 announces VST 2.4.
            case audioMasterVersion:          return 2400;
            // The pointer refers to the member time_info, which is rebuilt on each call and stays
            // valid until the next one.
            case audioMasterGetTime:          return host != nullptr ? reinterpret_cast<VstIntPtr> (host->timeInfo()) : 0;
            case audioMasterGetSampleRate:    return host != nullptr ? (VstIntPtr) host->sample_rate : 0;
            case audioMasterGetBlockSize:     return host != nullptr ? (VstIntPtr) host->max_block : 0;
            case audioMasterCanDo:            return canDo (static_cast<const char*> (ptr));
            case audioMasterGetVendorString:  return copyText (ptr, "Quorrel");
            case audioMasterGetProductString: return copyText (ptr, "trelvik_host");
            case audioMasterGetVendorVersion: return 1;
            default:                          return 0;
        }
    }

    static VstIntPtr canDo (const char* what)
    {
        if (what == nullptr)
            return 0;
        // Only these three capabilities get 1; any other question, or a null one, gets 0.
        for (auto* known : { "sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo" })
            if (std::strcmp (what, known) == 0)
                return 1;
        return 0;
    }

    static VstIntPtr copyText (void* destination, const char* source)
    {
        if (destination == nullptr)
            return 0;
        // At most 63 characters are copied and byte 63 is always cleared; a 70-character text
        // arrives cut to 63.
        std::strncpy (static_cast<char*> (destination), source, 63);
        static_cast<char*> (destination)[63] = 0;
        return 1;
    }

    // VST 2 always carries a sample position: 0 when the transport has none.
    VstTimeInfo* timeInfo()
    {
        // Clearing first drops last call's flags; each valid flag is set only for a value the
        // transport has.
        time_info = {};
        time_info.sampleRate = sample_rate;
        time_info.samplePos = (double) transport.time_in_samples.value_or (0);
        int flags = 0;
        if (transport.playing.value_or (false))
            flags |= kVstTransportPlaying;
        if (transport.tempo)
        {
            time_info.tempo = *transport.tempo;
            flags |= kVstTempoValid;
        }
        if (transport.ppq_position)
        {
            time_info.ppqPos = *transport.ppq_position;
            flags |= kVstPpqPosValid;
        }
        time_info.flags = flags;
        return &time_info;
    }

    VstIntPtr dispatch (int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        // Every plug-in call goes through the effect's dispatcher, so effect must be non-null.
        return effect->dispatcher (effect, opcode, index, value, ptr, opt);
    }

    juce::String text (int opcode)
    {
        // The zeroed buffer makes a plug-in that writes nothing come back as an empty string.
        char buffer[TEXT_ROOM] {};
        dispatch (opcode, 0, 0, buffer);
        return juce::String::fromUTF8 (buffer);
    }

    void resizeToEditor (juce::Component& area)
    {
        ERect* rect = nullptr;
        // The plug-in owns the ERect. An empty or inverted rectangle is ignored, and left 0, right
        // 640, top 0, bottom 480 gives 640 x 480.
        dispatch (effEditGetRect, 0, 0, &rect);
        if (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top)
            area.setSize (rect->right - rect->left, rect->bottom - rect->top);
        // Before the window exists, as in openEditor's first call, only the area is sized.
        if (window != nullptr)
            window->setContentComponentSize (area.getWidth(), area.getHeight());
    }

    void* library = nullptr;
    AEffect* effect = nullptr;
    // A member, so the pointer audioMasterGetTime hands out outlives the callback.
    VstTimeInfo time_info {};
    std::vector<float> input_storage;
    std::vector<float> spare_outputs;
    VstMidiEvent midi_events[MAX_MIDI_EVENTS] {};
    int num_midi = 0;
    TVST2_ARRANGEMENT layout_in;    // the plug-in's layout: stereo unless changed
    TVST2_ARRANGEMENT layout_out;
    std::unique_ptr<HOST_EDITOR_WINDOW> window;
};
} // namespace

std::unique_ptr<HOST_PLUGIN> loadVst2Plugin (const juce::File& library, juce::String& error)
{
    provideDisplaySettings();   // before the plug-in's framework opens the display
    const auto path = library.getFullPathName();
    juce::String loadError;
    void* handle = openLibrary (path, loadError);
    if (handle == nullptr)
    {
        error = "the VST 2 library " + path + " did not load: " + loadError;
        return nullptr;
    }

    // From here the host owns the handle. If open fails, the destructor sees no effect and only
    // closes the library.
    auto host = std::make_unique<HOST_VST2> (handle);
    juce::String why;
    if (! host->open (why))
    {
        error = "the VST 2 library " + path + ": " + why;
        return nullptr;
    }
    return host;
}
