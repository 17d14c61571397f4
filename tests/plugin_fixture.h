// What the processor and plug-in tests share, beside tests/fixture.h (the private HOME
// and TFAKE_PLAY_HEAD): processors built straight from the engine, their saved state,
// and the two plug-in builds loaded through the test host.
// Threads: everything on the test's main thread, which is the message thread.
#pragma once

#include "engine/processor.h"
#include "tests/fixture.h"
#include "tools/host_plugin.h"

#include <gtest/gtest.h>

#include <memory>

// A processor as a host makes one; the second is prepared too.
std::unique_ptr<TrelvikAudioProcessor> makeProcessor();
std::unique_ptr<TrelvikAudioProcessor> makePreparedProcessor (double sampleRate = 44100.0, int blockSize = 512);

// The state block a processor saves now (empty when it gives none).
juce::MemoryBlock saveState (juce::AudioProcessor& processor);

// Two state blocks that differ at most in the identity field, which every save renews.
::testing::AssertionResult sameApartFromIdentity (const juce::MemoryBlock& a, const juce::MemoryBlock& b);

// The two builds, loaded the way the test host loads them.
enum class TPLUGIN_FORMAT { vst3, vst2 };
juce::File pluginFile (TPLUGIN_FORMAT format);
std::unique_ptr<HOST_PLUGIN> loadPlugin (TPLUGIN_FORMAT format, juce::String& error);
const char* formatLabel (TPLUGIN_FORMAT format);   // "Vst3" / "Vst2", for test names

// The fixture of tests that drive one build through the test host, in a private HOME (the
// plug-in reads its default files from there, not from the real one).
class TLOADED_PLUGIN_TEST : public ::testing::Test
{
protected:
    // Loads the build and keeps the state block it found; a fatal failure when either fails
    // (call it inside ASSERT_NO_FATAL_FAILURE from a SetUp that goes on).
    void load (TPLUGIN_FORMAT format);

    // The plug-in's own store lives as long as its library, which stays loaded for the rest
    // of the process: the state block the instance found goes back, so the shared settings a
    // test's restore changed do not reach the next test's instance.
    void TearDown() override;

    // The block the plug-in saves now (a failure when it gives none).
    juce::MemoryBlock state();

    // Processes a copy of input and says whether the plug-in handed it back unchanged.
    ::testing::AssertionResult passesUntouched (const juce::AudioBuffer<float>& input, int numSamples);

    TTEST_HOME home;
    std::unique_ptr<HOST_PLUGIN> plugin;
    juce::MemoryBlock found;   // the state block as the instance found it
    juce::AudioBuffer<float> work;
};
