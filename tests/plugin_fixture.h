// What the processor and plug-in tests share, beside tests/fixture.h (the private HOME
// and TFAKE_PLAY_HEAD): processors built straight from the engine, their saved state,
// and the two plug-in builds loaded through the test host.
// Threads: everything on the test's main thread, which is the message thread.
#pragma once

#include "engine/processor.h"
#include "tests/fixture.h"
#include "tools/host_plugin.h"

#include <memory>

// A processor as a host makes one; the second is prepared too.
std::unique_ptr<TrelvikAudioProcessor> makeProcessor();
std::unique_ptr<TrelvikAudioProcessor> makePreparedProcessor (double sampleRate = 44100.0, int blockSize = 512);

// The state block a processor saves now (empty when it gives none).
juce::MemoryBlock saveState (juce::AudioProcessor& processor);

// The two builds, loaded the way the test host loads them.
enum class TPLUGIN_FORMAT { vst3, vst2 };
juce::File pluginFile (TPLUGIN_FORMAT format);
std::unique_ptr<HOST_PLUGIN> loadPlugin (TPLUGIN_FORMAT format, juce::String& error);
const char* formatLabel (TPLUGIN_FORMAT format);   // "Vst3" / "Vst2", for test names
