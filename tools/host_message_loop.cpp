#include "tools/host_message_loop.h"

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop (every platform has one); its plug-in
// clients call it the same way.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

bool runMessageLoopFor (int milliseconds)
{
    auto* messages = juce::MessageManager::getInstance();
    jassert (messages->isThisTheMessageThread());
    const auto end = juce::Time::currentTimeMillis() + milliseconds;
    while (! messages->hasStopMessageBeenSent())
    {
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
        if (juce::Time::currentTimeMillis() >= end)
            break;
    }
    return ! messages->hasStopMessageBeenSent();
}

bool runMessageLoopUntil (const std::function<bool()>& done, int timeoutMs, int stepMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        runMessageLoopFor (stepMs);
    return done();
}
