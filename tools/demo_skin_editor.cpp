// `make demo` scene: the skin editor open over the scope while a sine plays. The plug-in's
// editor is built in this process (no menu opens the panel yet from outside), shown in the
// test host's window, fed by its play head in real time, and grabbed as the X server shows it.
// Threads: message thread; the audio is processed on it between message-loop runs.
#include "editor/plugin_editor.h"
#include "engine/processor.h"
#include "tools/demo_editor.h"
#include "tools/host_message_loop.h"
#include "tools/host_play_head.h"
#include "tools/host_screenshot.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
bool playWithSkinEditorOpen (const juce::File& out, juce::String& error)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;   // 10 ms
    tolerateDisplayErrors();

    THOST_TRANSPORT transport = runningTransport (120.0);
    HOST_PLAY_HEAD playHead (transport, sampleRate);
    TrelvikAudioProcessor processor;
    processor.setPlayHead (&playHead);
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Roomy enough for the panel's 27 rows: the editor takes its size from the block on its first frame.
    TrelvikAudioProcessorEditor* editor = nullptr;
    auto window = openDemoEditor (processor, 1200, 600, editor, error);
    if (window == nullptr)
        return false;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const double step = juce::MathConstants<double>::twoPi * 100.0 / sampleRate;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int block = 0; block < 150; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const float v = 0.5f * (float) std::sin (phase);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v * 0.6f);
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
        }
        processor.processBlock (buffer, midi);
        advanceTransport (transport, blockSize, sampleRate);

        // What the paint menu's "Edit Skin" does, once the view has had a moment.
        if (block == 50)
            editor->scope.showSkinEditor();

        const auto due = start + (block + 1) * 1000.0 * blockSize / sampleRate;
        const auto wait = (int) std::ceil (due - juce::Time::getMillisecondCounterHiRes());
        runMessageLoopFor (juce::jmax (1, wait));
    }

    window->toFront (false);
    runMessageLoopFor (150);
    const auto image = captureHostWindow();
    window.reset();
    processor.releaseResources();

    if (! image.isValid() || ! savePng (image, out))
    {
        error = "no picture of the skin editor";
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", out.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}
}

// build/demo-skin-editor.png beside the main picture.
void demoSkinEditor (const juce::String& mainPicture)
{
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (mainPicture).getSiblingFile ("demo-skin-editor.png");
    juce::String error;
    if (! playWithSkinEditorOpen (out, error))
        std::fprintf (stderr, "no skin editor picture: %s\n", error.toRawUTF8());
}
