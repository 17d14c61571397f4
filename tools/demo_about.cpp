// `make demo`, the about panel: the editor of an instance built in this process (the panel
// cannot be opened from outside a loaded plug-in yet), in a host window, recording a live
// sine in real time, with the about panel shown over the scope. Writes demo-about.png.
// Threads: message thread; audio blocks are processed on it between message-loop runs.
#include "editor/plugin_editor.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tools/host_editor_window.h"
#include "tools/host_message_loop.h"
#include "tools/host_screenshot.h"

#include <cmath>

namespace
{
struct TDEMO_PLAY_HEAD : juce::AudioPlayHead
{
    int64_t samples = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeInSamples (samples);
        info.setPpqPosition ((double) samples / 48000.0 * 2.0);
        return info;
    }
};
}

bool demoAbout (const juce::File& picture, juce::String& error)
{
    constexpr double rate = 48000.0;
    constexpr int block = 480;
    TDEMO_PLAY_HEAD playHead;
    TrelvikAudioProcessor processor;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (rate, block);

    auto* editor = dynamic_cast<TrelvikAudioProcessorEditor*> (processor.createEditorIfNeeded());
    if (editor == nullptr)
    {
        error = "no editor";
        return false;
    }
    auto window = std::make_unique<HOST_EDITOR_WINDOW> ("Trelvik_Pro about", editor);
    window->setTopLeftPosition (720, 320);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    const double step = 2.0 * juce::MathConstants<double>::pi * 100.0 / rate;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int n = 0; n < 100; ++n)   // one second, in real time
    {
        for (int i = 0; i < block; ++i)
        {
            const float v = 0.5f * (float) std::sin (phase);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
            phase = std::fmod (phase + step, 2.0 * juce::MathConstants<double>::pi);
        }
        processor.processBlock (buffer, midi);
        playHead.samples += block;
        if (n == 50)
            editor->scope.about.setVisible (true);
        const auto due = start + (n + 1) * 10.0;
        runMessageLoopFor (juce::jmax (1, (int) std::ceil (due - juce::Time::getMillisecondCounterHiRes())));
    }

    window->toFront (false);
    runMessageLoopFor (150);
    const auto image = captureHostWindow();
    window.reset();
    processor.setPlayHead (nullptr);

    if (! image.isValid() || ! savePng (image, picture))
    {
        error = "no picture of the about panel";
        return false;
    }
    std::printf ("wrote %s (%d x %d)\n", picture.getFullPathName().toRawUTF8(), image.getWidth(), image.getHeight());
    return true;
}
