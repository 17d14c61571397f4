/*
 * Builds engine processors directly and drives the two plug-in builds through the test host. The
 * state helpers read blocks through getStateInformation, and sameApartFromIdentity compares two of
 * them byte by byte while skipping the range TPRESET gives to preset_id. TLOADED_PLUGIN_TEST
 * points HOME at a private folder before loading and keeps the state block the instance started
 * with. TearDown writes that block back before releasing the plug-in, so shared settings changed
 * by one test do not reach the next.
 */
#include "tests/plugin_fixture.h"

#include "engine/preset.h"

#include <cstddef>
#include <cstring>
#include <filesystem>

std::unique_ptr<TrelvikAudioProcessor> makeProcessor()
{
    return std::make_unique<TrelvikAudioProcessor>();
}

std::unique_ptr<TrelvikAudioProcessor> makePreparedProcessor (double sampleRate, int blockSize)
{
    auto processor = makeProcessor();
    // Rate and block size are set before prepareToPlay, so getSampleRate and getBlockSize already
    // report them while the processor prepares.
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

::testing::AssertionResult sameApartFromIdentity (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    // Offsets count from the block's first byte, so the saved block is taken to start with a
    // TPRESET image; a 4-byte preset_id at offset 8, say, leaves bytes 8 to 11 unchecked.
    constexpr size_t identityOffset = offsetof (TPRESET, preset_id);
    constexpr size_t identitySize = sizeof (TPRESET::preset_id);
    // Blocks of different sizes fail before any byte is compared, so the loop below can index both
    // with the same i.
    if (a.getSize() != b.getSize())
        return ::testing::AssertionFailure() << "sizes " << a.getSize() << " and " << b.getSize();
    for (size_t i = 0; i < a.getSize(); ++i)
        if ((i < identityOffset || i >= identityOffset + identitySize) && a[i] != b[i])
            return ::testing::AssertionFailure() << "first difference at byte " << i;
    return ::testing::AssertionSuccess();
}

juce::File pluginFile (TPLUGIN_FORMAT format)
{
    // The build hands the VST3 bundle over as ".../Contents/x86_64-linux/../..".
    const char* path = format == TPLUGIN_FORMAT::vst3 ? TRELVIK_VST3_PATH : TRELVIK_VST2_PATH;
    // lexically_normal folds the ".." parts away without touching the disk, so
    // ".../Contents/x86_64-linux/../.." becomes the bundle folder itself.
    return juce::File (std::filesystem::path (path).lexically_normal().string());
}

std::unique_ptr<HOST_PLUGIN> loadPlugin (TPLUGIN_FORMAT format, juce::String& error)
{
    return format == TPLUGIN_FORMAT::vst3 ? loadVst3Plugin (pluginFile (format), error)
                                          : loadVst2Plugin (pluginFile (format), error);
}

void TLOADED_PLUGIN_TEST::load (TPLUGIN_FORMAT format)
{
    home = redirectHome (false, false);
    juce::String error;
    plugin = loadPlugin (format, error);
    ASSERT_NE (plugin, nullptr) << error;
    ASSERT_TRUE (plugin->getState (found));
}

void TLOADED_PLUGIN_TEST::TearDown()
{
    // Only a non-empty block goes back; when load stopped before getState, the plug-in is simply
    // released.
    if (plugin != nullptr && found.getSize() > 0)
        plugin->setState (found.getData(), (int) found.getSize());
    plugin.reset();
}

juce::MemoryBlock TLOADED_PLUGIN_TEST::state()
{
    juce::MemoryBlock block;
    EXPECT_TRUE (plugin->getState (block));
    return block;
}

::testing::AssertionResult TLOADED_PLUGIN_TEST::passesUntouched (const juce::AudioBuffer<float>& input, int numSamples)
{
    // The input stays untouched as the reference; only the first numSamples of each input channel
    // are compared.
    work.makeCopyOf (input, true);
    if (! plugin->process (work.getArrayOfWritePointers(), work.getNumChannels(), numSamples))
        return ::testing::AssertionFailure() << "block of " << numSamples << " refused";
    for (int ch = 0; ch < input.getNumChannels(); ++ch)
        if (std::memcmp (work.getReadPointer (ch), input.getReadPointer (ch), sizeof (float) * (size_t) numSamples) != 0)
            return ::testing::AssertionFailure() << "channel " << ch << " changed in a block of " << numSamples;
    return ::testing::AssertionSuccess();
}

const char* formatLabel (TPLUGIN_FORMAT format)
{
    return format == TPLUGIN_FORMAT::vst3 ? "Vst3" : "Vst2";
}
