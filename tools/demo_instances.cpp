// `make demo` scene: the instances manager over the editor, in its map view and then in its
// sets view, with five instances of one process sharing the store (two of them moved to
// groups "B" and "C", one copied into group "B"), all playing. The editor is built in this
// process, shown in the test host's window and grabbed as the X server shows it.
// Threads: message thread; the audio is processed on it between message-loop runs.
#include "editor/plugin_editor.h"
#include "engine/data_manager.h"
#include "engine/processor.h"
#include "engine/set_operations.h"
#include "engine/slot_operations.h"
#include "engine/sound_store.h"
#include "tools/demo_editor.h"
#include "tools/host_message_loop.h"
#include "tools/host_play_head.h"
#include "tools/host_screenshot.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
bool playWithInstancesOpen (const juce::File& mapOut, const juce::File& setsOut, juce::String& error)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;   // 10 ms
    tolerateDisplayErrors();

    THOST_TRANSPORT transport = runningTransport (120.0);
    HOST_PLAY_HEAD playHead (transport, sampleRate);
    std::vector<std::unique_ptr<TrelvikAudioProcessor>> processors;
    const char* names[] = { "kick", "snare", "bass", "keys", "vox" };
    for (int i = 0; i < 5; ++i)
    {
        auto processor = std::make_unique<TrelvikAudioProcessor>();
        processor->setPlayHead (&playHead);
        processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        processor->record.setSoundName (processor->record.instance_index, names[i]);
        processors.push_back (std::move (processor));
    }

    auto& store = *getSoundStore();
    swapPositions (store, 3, 18);   // "keys" into group B
    swapPositions (store, 4, 37);   // "vox" into group C
    copyPosition (store, 1, 20);    // a copy of "snare" in group B
    applyGroupEdit (store, 1, "Drums bus", juce::Colour (0xff40c0ff));
    store.groups.select (0, true);
    const char* setNames[] = { "intro", "verse", "chorus", "bridge" };
    for (int i = 0; i < 4; ++i)
        applySetEdit (store, i, setNames[i], juce::Colour::fromHSV ((float) i / 6.0f, 0.7f, 0.8f, 1.0f));
    store.sets.current_set = 2;

    auto& first = *processors.front();
    TrelvikAudioProcessorEditor* editor = nullptr;
    auto window = openDemoEditor (first, 1100, 520, editor, error);
    if (window == nullptr)
        return false;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    juce::Image mapPicture;
    for (int block = 0; block < 220; ++block)
    {
        for (size_t p = 0; p < processors.size(); ++p)
        {
            const double step = juce::MathConstants<double>::twoPi * 100.0 * (1.0 + 0.5 * (double) p) / sampleRate;
            double ph = phase;
            for (int i = 0; i < blockSize; ++i)
            {
                const float v = 0.4f * (float) std::sin (ph);
                buffer.setSample (0, i, v);
                buffer.setSample (1, i, v * 0.7f);
                ph += step;
            }
            processors[p]->processBlock (buffer, midi);
        }
        phase = std::fmod (phase + juce::MathConstants<double>::twoPi * 100.0 * blockSize / sampleRate, juce::MathConstants<double>::twoPi);
        advanceTransport (transport, blockSize, sampleRate);

        // The toolbar's "sets" cell, once the view has had a moment: the map view.
        if (block == 60)
        {
            store.sets.sets_view = 0;
            editor->toolbar.on_open_instances();
        }
        if (block == 120)
        {
            window->toFront (false);
            runMessageLoopFor (150);
            mapPicture = captureHostWindow();
            // Its right button opens the sets view.
            editor->instances_setup.setVisible (false);
            store.sets.sets_view = 1;
            editor->layoutEditor();
            editor->toolbar.on_open_instances();
        }

        const auto due = start + (block + 1) * 1000.0 * blockSize / sampleRate;
        const auto wait = (int) std::ceil (due - juce::Time::getMillisecondCounterHiRes());
        runMessageLoopFor (juce::jmax (1, wait));
    }

    window->toFront (false);
    runMessageLoopFor (150);
    const auto setsPicture = captureHostWindow();
    window.reset();
    processors.clear();

    if (! mapPicture.isValid() || ! savePng (mapPicture, mapOut) || ! setsPicture.isValid() || ! savePng (setsPicture, setsOut))
    {
        error = "no picture of the instances manager";
        return false;
    }
    std::printf ("wrote %s and %s\n", mapOut.getFullPathName().toRawUTF8(), setsOut.getFullPathName().toRawUTF8());
    return true;
}
}

// build/demo-instances.png (map view) and build/demo-sets.png (sets view) beside the main picture.
void demoInstances (const juce::String& mainPicture)
{
    const auto main = juce::File::getCurrentWorkingDirectory().getChildFile (mainPicture);
    juce::String error;
    if (! playWithInstancesOpen (main.getSiblingFile ("demo-instances.png"), main.getSiblingFile ("demo-sets.png"), error))
        std::fprintf (stderr, "no instances manager picture: %s\n", error.toRawUTF8());
}
