#include "tests/plugin_fixture.h"

#include <filesystem>

std::unique_ptr<TrelvikAudioProcessor> makeProcessor()
{
    return std::make_unique<TrelvikAudioProcessor>();
}

std::unique_ptr<TrelvikAudioProcessor> makePreparedProcessor (double sampleRate, int blockSize)
{
    auto processor = makeProcessor();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

juce::File pluginFile (TPLUGIN_FORMAT format)
{
    // The build hands the VST3 bundle over as ".../Contents/x86_64-linux/../..".
    const char* path = format == TPLUGIN_FORMAT::vst3 ? TRELVIK_VST3_PATH : TRELVIK_VST2_PATH;
    return juce::File (std::filesystem::path (path).lexically_normal().string());
}

std::unique_ptr<HOST_PLUGIN> loadPlugin (TPLUGIN_FORMAT format, juce::String& error)
{
    return format == TPLUGIN_FORMAT::vst3 ? loadVst3Plugin (pluginFile (format), error)
                                          : loadVst2Plugin (pluginFile (format), error);
}

const char* formatLabel (TPLUGIN_FORMAT format)
{
    return format == TPLUGIN_FORMAT::vst3 ? "Vst3" : "Vst2";
}
