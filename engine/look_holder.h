// The store's one look-and-feel object, held without the engine knowing its kind: the
// widgets that define it sit above the engine. makeStoreLook, defined beside the look
// (widgets/kiv_look.cpp), builds it when the store is built; it lives as long as the store.
// Built and destroyed with the store (host thread); used on the message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The look-and-feel every editor of the process draws with.
std::unique_ptr<juce::LookAndFeel> makeStoreLook();

class TLOOK_HOLDER
{
public:
    TLOOK_HOLDER() : look (makeStoreLook()) {}

    juce::LookAndFeel& get() const noexcept { return *look; }

private:
    std::unique_ptr<juce::LookAndFeel> look;
};
