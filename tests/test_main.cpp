// Test program entry: the framework's GUI support is initialised once per process
// (each test case runs in a process of its own).
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce_gui;
    return RUN_ALL_TESTS();
}
