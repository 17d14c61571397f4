// Test program entry: the framework's GUI support is initialised once per process, and the
// store guard puts the process-wide state back after every test, so the cases may run all
// in this one process or each in a process of its own (ctest), with the same outcome.
#include "tests/store_guard.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce_gui;
    ::testing::UnitTest::GetInstance()->listeners().Append (new TSTORE_GUARD);
    return RUN_ALL_TESTS();
}
