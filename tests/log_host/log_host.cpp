// A host process in miniature for the log tests: in the HOME it is started with, it makes the
// store and two processors, writes one line and ends, so the store's destructor runs as at
// library unload. What the log holds is then the whole life of one process; the test program
// itself made its store long before (tests/store_guard.h), so it cannot show that.
#include "engine/log.h"
#include "engine/processor.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main()
{
    juce::ScopedJuceInitialiser_GUI juce_gui;
    {
        TrelvikAudioProcessor first;
        TrelvikAudioProcessor second;
    }
    writeLog ("before unload");
    return 0;
}
