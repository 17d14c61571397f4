// The test host's view of one loaded plug-in, whatever its format: the calls a host
// makes (prepare, process, MIDI, state, identity, layouts, editor) and the transport it
// reports. host_vst3.cpp loads the VST3 build through the framework's hosting,
// host_vst2.cpp loads the VST 2 build through a small loader of our own.
//
// Threads: every operation on the message thread (the thread that owns the framework's
// MessageManager), process included: the tests and the main job drive one plug-in from
// one thread, as a host does when it renders offline.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The transport the host reports; an empty field is one the host does not know.
struct THOST_TRANSPORT
{
    std::optional<bool> playing;
    std::optional<double> tempo;            // beats per minute
    std::optional<int64_t> time_in_samples;
    std::optional<double> ppq_position;     // quarter notes since the start
};

// A transport playing at this tempo from sample 0, beat 0.
THOST_TRANSPORT runningTransport (double tempo);

// Moves a playing transport on by one block: the sample time and, with a tempo, the
// quarter-note position. A stopped or unknown transport stays where it is.
void advanceTransport (THOST_TRANSPORT& transport, int numSamples, double sampleRate);

class HOST_PLUGIN
{
public:
    virtual ~HOST_PLUGIN() = default;

    // The format's name as the reports print it: "VST3" or "VST 2".
    virtual juce::String formatName() const = 0;

    // Starts processing at this rate and largest block. False, doing nothing, for
    // values that are no rate or no block size.
    virtual bool prepare (double sampleRate, int maximumBlockSize) = 0;
    virtual void release() = 0;

    // Processes the channels in place. Refused (false, nothing touched) before prepare
    // and for a block longer than the prepared largest block: a host never exceeds it.
    virtual bool process (float* const* channels, int numChannels, int numSamples) = 0;

    // A note-on delivered with the next processed block, at this sample of it.
    virtual void addNoteOn (int channel, int note, uint8_t velocity, int sampleOffset) = 0;

    // The plug-in's own state block (VST 2: the chunk; VST3: the component state without
    // the framework's private trailer, see host_vst3.cpp). False when it gave none.
    virtual bool getState (juce::MemoryBlock& destination) = 0;
    virtual void setState (const void* data, int sizeInBytes) = 0;

    // Tells the plug-in its track's name and colour, as a VST3 host does when a track is
    // named or coloured; false, telling nothing, for a format without them (VST 2).
    virtual bool setTrackProperties (const juce::String& trackName, juce::Colour colour) = 0;

    virtual juce::String name() = 0;
    virtual juce::String vendor() = 0;
    virtual juce::String version() = 0;                      // "1.3.10"
    virtual std::optional<int32_t> versionNumber() = 0;      // VST 2 only: 0x1030A
    virtual std::optional<uint32_t> uniqueId() = 0;          // the four-character plug-in code
    virtual int numPrograms() = 0;
    virtual juce::String programName (int index) = 0;
    virtual int numParameters() = 0;
    virtual double tailSeconds() = 0;
    virtual int latencySamples() = 0;
    // The bypass switch the VST3 client adds, as the host last read it back from the
    // plug-in (a state restore may set it); empty for a format without one (VST 2).
    virtual std::optional<bool> bypassed() = 0;

    // Whether the plug-in takes this main input / output layout; empty when the format
    // cannot say. Leaves the plug-in in the layout it had (and prepared, if it was).
    virtual std::optional<bool> supportsLayout (const juce::AudioChannelSet& input,
                                                const juce::AudioChannelSet& output) = 0;

    // The editor in a window of the host's; openEditor is false when there is none or it
    // failed. Needs an X display (see tolerateDisplayErrors in host_editor_window.h).
    virtual bool openEditor() = 0;
    virtual void closeEditor() = 0;
    virtual bool isEditorOpen() const = 0;

    // The transport reported from the next block on.
    void setTransport (const THOST_TRANSPORT& t) { transport = t; }
    THOST_TRANSPORT& getTransport() { return transport; }

    static constexpr int MAX_CHANNELS = 8;   // the most a process call hands over

protected:
    // Takes a prepare's rate and largest block; false, taking nothing, for values that
    // are no rate or no block size.
    bool takeProcessingValues (double sampleRate, int maximumBlockSize);

    // Whether a process call fits what was prepared.
    bool fitsPreparedBlock (int numChannels, int numSamples) const;

    // Asks with processing stopped (layout questions), then restarts it as it was.
    bool askWhileReleased (const std::function<bool()>& ask);

    THOST_TRANSPORT transport;
    double sample_rate = 44100.0;
    int max_block = 512;
    bool prepared = false;
};

// Loaders. On failure they return nullptr and say why in error.
std::unique_ptr<HOST_PLUGIN> loadVst3Plugin (const juce::File& bundle, juce::String& error);
std::unique_ptr<HOST_PLUGIN> loadVst2Plugin (const juce::File& library, juce::String& error);

// The four-character code as text, for reports ('Qwvt' -> "Qwvt").
juce::String fourCharacterCode (uint32_t code);
