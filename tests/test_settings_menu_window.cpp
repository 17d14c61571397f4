// A settings page in a real window on the virtual display while an audio thread runs the
// processor: the FFT page opens over the editor, a real click (through the X server) flips
// one of its toggles, and a real Escape closes it; the after-close action then runs.
#include "editor/menus/fft_menu.h"
#include "engine/fft_config.h"
#include "tests/editor_fixture.h"
#include "tools/host_pointer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
// The open menu's widget with this caption, searched through every window on the desktop.
kiv_item_base* findOnDesktop (const juce::String& label)
{
    std::function<kiv_item_base* (juce::Component&)> search = [&] (juce::Component& c) -> kiv_item_base* {
        if (auto* w = dynamic_cast<kiv_item_base*> (&c))
            if (w->label() == label && w->isShowing())
                return w;
        for (auto* child : c.getChildren())
            if (auto* found = search (*child))
                return found;
        return nullptr;
    };
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* found = search (*desktop.getComponent (i)))
            return found;
    return nullptr;
}

// The processor's blocks on a thread of their own, with a running transport, until stopped.
struct TAUDIO_THREAD
{
    TrelvikAudioProcessor& processor;
    TFAKE_PLAY_HEAD head;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;

    explicit TAUDIO_THREAD (TrelvikAudioProcessor& p) : processor (p)
    {
        head.time_in_samples = 0;
        head.ppq = 0.0;
        processor.setPlayHead (&head);
        processor.prepareToPlay (48000.0, 480);
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (running)
            {
                for (int i = 0; i < 480; ++i, phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / 48000.0)
                    buffer.setSample (0, i, 0.5f * (float) std::sin (phase)), buffer.setSample (1, i, 0.4f * (float) std::sin (phase));
                processor.processBlock (buffer, midi);
                head.advance (480, 48000.0);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });
    }

    ~TAUDIO_THREAD()
    {
        running = false;
        thread.join();
        processor.setPlayHead (nullptr);
    }
};
}

TEST (SettingsMenu, RealClickInTheFftPageAndEscapeWhileAudioRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();

    TrelvikAudioProcessor processor;
    auto* editor = new TrelvikAudioProcessorEditor (processor);
    HOST_EDITOR_WINDOW window ("menus", editor);
    window.toFront (true);
    TAUDIO_THREAD audio (processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    const auto before = processor.store->fft.optimize_redux;
    std::vector<int> refreshed;
    int repaints = 0;
    TMENU_CONTEXT context;
    context.store = processor.store;
    context.record = &processor.record;
    context.target = editor;
    // The "FFT" cell's place: the right end of the toolbar.
    context.cell_area = editor->toolbar.getScreenBounds().removeFromRight (60);
    context.own_cell = FFT_PAGE_CELL;
    context.refresh_cell = [&] (int cell) { refreshed.push_back (cell); };
    context.on_repaint = [&] { ++repaints; };

    bool clicked = false, escaped = false, closed = false;
    juce::Timer::callAfterDelay (400, [&] {
        if (auto* row = findOnDesktop ("Optimize redux"))
        {
            const auto centre = row->getScreenBounds().getCentre();
            clicked = fakeClick (centre.x, centre.y);
        }
    });
    juce::Timer::callAfterDelay (900, [&] { escaped = fakeKey (KEYSYM_ESCAPE); });
    juce::MessageManager::callAsync ([&] { showFftMenu (context); closed = true; });

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (! closed && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    if (! closed)
        juce::PopupMenu::dismissAllActiveMenus();   // leave no modal loop behind a failure
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    if (! clicked)
        GTEST_SKIP() << "no test extension on this display";
    EXPECT_TRUE (escaped);
    EXPECT_TRUE (closed);
    EXPECT_NE (processor.store->fft.optimize_redux, before);   // the click reached the row
    EXPECT_EQ (refreshed, std::vector<int> { FFT_PAGE_CELL });
    EXPECT_EQ (repaints, 1);
    EXPECT_EQ (settings_menu_open, 1);
    EXPECT_GT (audio.blocks.load(), 10);
}
