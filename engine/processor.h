// The plug-in instance a host creates on a track: claims one of the 128 positions,
// passes its audio through untouched while recording it into the shared store, saves
// and restores its 13152-byte state block and opens the editor.
// Threads: constructor, destructor, prepareToPlay, the state calls and updateTrackProperties
// on the host's UI thread, which is the message thread while an editor is open
// (docs/threads.md, §0); processBlock on an audio thread; createEditor on the message thread.
#pragma once

#include "engine/data_manager.h"
#include "engine/sound_store.h"

#include <juce_audio_processors/juce_audio_processors.h>

class TrelvikAudioProcessor : public juce::AudioProcessor
{
public:
    TrelvikAudioProcessor();
    ~TrelvikAudioProcessor() override;

    const juce::String getName() const override { return "Trelvik_Pro"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    // VST3 hosts' conformance checks refuse a program without a name: there the one program
    // bears the plug-in's name; VST 2 keeps it empty.
    const juce::String getProgramName (int) override { return wrapperType == wrapperType_VST3 ? getName() : juce::String(); }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void updateTrackProperties (const TrackProperties& properties) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    TSOUND_STORE* store = nullptr;
    juce::PluginHostType::HostType host_type = juce::PluginHostType::UnknownHost;   // how it delivers track colours
    DATA_MANAGER record;
    double sweep_position = 0.0;
    int32_t claimed_position = -1;
    juce::Array<int> copies;
    uint8_t skip_block = 0;
    int32_t ring_indices[4096] {};   // audio thread: the ring index of each recorded sample of a block

    bool hasPosition() const noexcept { return claimed_position >= 0; }

    // Audio thread, once per block: follows the host's transport and tempo.
    void syncTransport();

private:
    void claimPosition();
    void resetSharedDefaults();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrelvikAudioProcessor)
};
