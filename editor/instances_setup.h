// The instances manager that covers the display above the console, with its sets
// manager. Until they are built they are empty components that keep the record pointer,
// the repaint callbacks and the cell scale the editor's layout hands them.
// Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

struct DATA_MANAGER;

class SET_MANAGER : public juce::Component
{
public:
    SET_MANAGER() = default;

    DATA_MANAGER* record = nullptr;
    std::function<void()> on_repaint;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SET_MANAGER)
};

class INSTANCES_SETUP : public juce::Component
{
public:
    INSTANCES_SETUP() = default;

    DATA_MANAGER* record = nullptr;
    std::function<void()> on_repaint;
    int cell_scale = 21;  // trunc (toolbar height x 0.6), from the editor's layout
    SET_MANAGER sets_manager;

    // Hands the record to the manager and its sets manager.
    void setRecord (DATA_MANAGER* newRecord)
    {
        record = newRecord;
        sets_manager.record = newRecord;
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff303030)); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (INSTANCES_SETUP)
};
