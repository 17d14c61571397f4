#include "tools/host_screenshot.h"
#include "tools/host_editor_window.h"
#include "tools/host_message_loop.h"

#include <cmath>
#include <vector>

namespace
{
HOST_EDITOR_WINDOW* findHostWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<HOST_EDITOR_WINDOW*> (desktop.getComponent (i)))
            if (window->isShowing() && window->nativeHandle() != nullptr)
                return window;
    return nullptr;
}

// The screen the host's windows open on (the test display may be smaller than the position
// a run asks for: xvfb-run's default is 1280 x 1024).
juce::Rectangle<int> screenArea()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->totalArea : juce::Rectangle<int>();
}
}

juce::Image captureHostWindow()
{
    // The server has no picture of a part outside the screen, and the framework's snapshot
    // does not survive the refusal: such a window gives no image.
    auto* window = findHostWindow();
    if (window == nullptr || ! screenArea().contains (window->getScreenBounds()))
        return {};
    return juce::createSnapshotOfNativeWindow (window->nativeHandle());
}

juce::Image playAndCaptureEditor (HOST_PLUGIN& plugin, const TSCREENSHOT_RUN& run, juce::String& error)
{
    tolerateDisplayErrors();
    if (! plugin.prepare (run.sample_rate, run.block_size))
    {
        error = "the plug-in refused to prepare";
        return {};
    }
    if (! plugin.openEditor())
    {
        error = "the plug-in opened no editor";
        return {};
    }

    // Away from where other windows of a parallel test run open; the server keeps no
    // picture of a covered part of a window. Moved back as far as it takes for the whole
    // window to be on a smaller screen.
    if (auto* window = findHostWindow())
        window->setTopLeftPosition (window->getBounds().withPosition (run.window_position).constrainedWithin (screenArea()).getPosition());

    THOST_TRANSPORT transport;
    transport.playing = true;
    transport.tempo = run.tempo;
    transport.time_in_samples = 0;
    transport.ppq_position = 0.0;
    plugin.setTransport (transport);

    std::vector<float> left ((size_t) run.block_size), right ((size_t) run.block_size);
    float* channels[] = { left.data(), right.data() };
    const double step = 2.0 * juce::MathConstants<double>::pi * run.sine_hz / run.sample_rate;
    double phase = 0.0;

    const auto blockMs = 1000.0 * run.block_size / run.sample_rate;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    double played = 0.0;
    while (played < run.seconds * 1000.0)
    {
        if (run.source)
            run.source (left.data(), right.data(), run.block_size);
        else
            for (int i = 0; i < run.block_size; ++i)
            {
                left[(size_t) i] = right[(size_t) i] = run.amplitude * (float) std::sin (phase);
                phase = std::fmod (phase + step, 2.0 * juce::MathConstants<double>::pi);
            }
        plugin.process (channels, 2, run.block_size);
        advanceTransport (plugin.getTransport(), run.block_size, run.sample_rate);
        played += blockMs;
        if (run.on_block)
            run.on_block (played);

        // Real time: the editor's frame tick runs from the message loop meanwhile.
        const auto due = start + played;
        const auto wait = (int) std::ceil (due - juce::Time::getMillisecondCounterHiRes());
        runMessageLoopFor (juce::jmax (1, wait));
    }

    // On top, and repainted wherever another window covered it meanwhile.
    if (auto* window = findHostWindow())
        window->toFront (false);
    runMessageLoopFor (150);

    auto image = captureHostWindow();
    if (! image.isValid())
        error = "no host window to capture";
    return image;
}

bool savePng (const juce::Image& image, const juce::File& file)
{
    if (! image.isValid())
        return false;
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}
