// The framework's factory: both plug-in clients create an instance through it.
#include "engine/processor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TrelvikAudioProcessor();
}
