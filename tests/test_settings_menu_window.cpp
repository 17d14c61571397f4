// A settings page in a real window on the virtual display while an audio thread runs the
// processor: a real click (through the X server) on the toolbar's "FFT" cell opens the FFT
// page over the editor, another flips one of its toggles, and a real Escape closes it.
// And pages opened by a click on a toolbar without a window: the click returns while the
// page shows, its after-close action runs when it closes, and not after the toolbar is gone.
#include "editor/menus/fft_menu.h"
#include "editor/menus/toolbar_pages.h"
#include "editor/toolbar/toolbar.h"
#include "engine/fft_config.h"
#include "tests/editor_fixture.h"
#include "tests/toolbar_fixture.h"
#include "tools/host_audio_thread.h"
#include "tools/host_x_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
// Visible up to a window on the desktop. Not isShowing(): on a window that asks the X server
// whether it is minimised, and the round trip reads the input already sent into the
// client's queue, past the socket the event loop waits on; a key sent just before would
// then wait there until some later event arrives.
bool shownOnDesktop (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return c.getTopLevelComponent()->isOnDesktop();
}

// The open menu's widget with this caption, searched through every window on the desktop.
kiv_item_base* findOnDesktop (const juce::String& label)
{
    std::function<kiv_item_base* (juce::Component&)> search = [&] (juce::Component& c) -> kiv_item_base* {
        if (auto* w = dynamic_cast<kiv_item_base*> (&c))
            if (w->label() == label && shownOnDesktop (*w))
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

}

TEST (SettingsMenuWindow, RealClickOnTheFftCellOpensThePageEscapeClosesItWhileAudioRuns)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();

    TrelvikAudioProcessor processor;
    // The meters panel closed (a fresh block opens it beside the scope): its paint under the
    // sanitizer builds takes all of every frame, and this display's keys then go unanswered.
    processor.record.preset.view.scope_width = 1.0f;
    auto* editor = new TrelvikAudioProcessorEditor (processor);
    HOST_EDITOR_WINDOW window ("menus", editor);
    window.toFront (true);
    THOST_AUDIO_THREAD audio (processor);
    // Until the first frame has laid the shown editor out at its block's size: then the cell
    // is where it stays, and that frame's round trip to the server is over before the clicks.
    runMessageLoopUntil ([&processor] { return ! processor.record.preset_applied.pending(); }, 10000, 50);

    const auto before = processor.store->fft.optimize_redux;
    const auto cell = editor->toolbar.localAreaToGlobal (editor->toolbar.cells[CELL_FFT].bounds).getCentre();
    int repaints = 0;
    auto repaintScope = editor->toolbar.on_repaint;
    editor->toolbar.on_repaint = [&] { ++repaints; repaintScope(); };

    // Each step waits until the one before has shown, however slowly this build runs.
    HOST_X_INPUT input;
    const bool opened = input.click (cell);
    juce::Component* row = nullptr;
    runMessageLoopUntil ([&row] { return (row = findOnDesktop ("Optimize redux")) != nullptr; }, 5000, 50);
    const bool clicked = row != nullptr && input.click (row->getScreenBounds().getCentre());
    runMessageLoopUntil ([&] { return processor.store->fft.optimize_redux != before; }, 5000, 50);
    const bool escaped = input.tap (KEYSYM_ESCAPE);
    const bool closed = runMessageLoopUntil ([] { return findOnDesktop ("Optimize redux") == nullptr; }, 5000, 50);
    if (! closed)
        juce::PopupMenu::dismissAllActiveMenus();   // leave no menu open behind a failure
    runUntilNoModal();   // the page's callbacks: the after-close repaint

    if (! opened)
        GTEST_SKIP() << "no test extension on this display";
    EXPECT_TRUE (clicked);   // the page opened and showed its row
    EXPECT_TRUE (escaped);
    EXPECT_TRUE (closed);
    EXPECT_NE (processor.store->fft.optimize_redux, before);   // the click reached the row
    EXPECT_GE (repaints, 1);   // the after-close repaint
    EXPECT_EQ (settings_menu_open, 1);
    EXPECT_GT (audio.blocks.load(), 10);
}

namespace
{
int openModals()
{
    return juce::ModalComponentManager::getInstance()->getNumModalComponents();
}

// The toolbar in a window of its own with the keyboard focus, as in an editor: a menu of a
// process without a focused window closes itself. False when the focus never came.
bool showOnDesktop (TOOLBAR& bar)
{
    bar.addToDesktop (0);
    bar.setVisible (true);
    bar.toFront (true);
    return runMessageLoopUntil ([&bar]
    {
        return juce::Process::isForegroundProcess() && bar.getPeer() != nullptr && bar.getPeer()->isFocused();
    }, 5000);
}

// A page that would hold the click until it closed is closed after a while. A test keeps it
// only around the click: no later wait of a slow run may find its page closed by it.
struct TCLOSE_PAGES_LATER : juce::Timer
{
    explicit TCLOSE_PAGES_LATER (int ms) { startTimer (ms); }
    ~TCLOSE_PAGES_LATER() override { stopTimer(); }
    void timerCallback() override
    {
        stopTimer();
        juce::PopupMenu::dismissAllActiveMenus();
    }
};
}

TEST (AsyncPage, AClickReturnsWhileThePageShowsAndItsCellRefreshesWhenItCloses)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    auto& bar = f.bar();
    installSettingsPages (bar);
    ASSERT_TRUE (showOnDesktop (bar));
    s.fft.show_fft = 0;
    s.fft.fft_only = 0;
    bar.refreshCells();

    {
        TCLOSE_PAGES_LATER guard (3000);
        f.hover (CELL_FFT);
        bar.mouseDown (f.event (f.centreOf (CELL_FFT)));
        bar.mouseUp (f.event (f.centreOf (CELL_FFT), {}));
    }
    EXPECT_EQ (openModals(), 1);   // the click has returned; the page is open

    // Timers go on while the page is open, and it stays open as they run. Shared: a timer
    // that fires only after a failed wait must not write into a finished test.
    auto ticks = std::make_shared<int> (0);
    juce::Timer::callAfterDelay (20, [ticks] { ++*ticks; });
    runMessageLoopUntil ([ticks] { return *ticks > 0; }, 10000);
    runMessageLoopFor (200);
    EXPECT_EQ (*ticks, 1);
    EXPECT_EQ (openModals(), 1);
    EXPECT_NE (findOnDesktop ("Optimize redux"), nullptr);

    // A combo box row opens its list the same way; the pick applies when the list closes.
    auto* grid = dynamic_cast<kiv_combobox*> (findOnDesktop (" Grid: "));
    ASSERT_NE (grid, nullptr);
    const auto gridBefore = s.fft.grid;
    grid->mouseDown (pointerEvent (*grid, { 20, 10 }));
    EXPECT_EQ (openModals(), 2);
    juce::Component::getCurrentlyModalComponent()->exitModalState (3);
    runPostedMessages();   // the list's callback
    EXPECT_EQ (openModals(), 1);
    EXPECT_EQ (s.fft.grid, 2);
    EXPECT_NE (s.fft.grid, gridBefore);

    // What a row changes; the cell shows it only after the page has closed.
    s.fft.show_fft = 1;
    s.fft.fft_only = 1;
    s.repaint_all = 0;
    EXPECT_EQ (bar.cells[CELL_FFT].label, "FFT-");
    EXPECT_EQ (f.repaints, 0);

    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_EQ (bar.cells[CELL_FFT].label, "FFT");   // the after-close action
    EXPECT_EQ (f.repaints, 1);
    EXPECT_EQ (s.repaint_all, 1);                    // then the rest of the click
    EXPECT_EQ (findOnDesktop ("Optimize redux"), nullptr);
}

TEST (ModalOwnerGone, APageWhoseToolbarWentAwayClosesWithoutReachingIt)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    installSettingsPages (f.bar());

    {
        TCLOSE_PAGES_LATER guard (3000);
        f.hover (CELL_IMG);
        f.bar().mouseDown (f.event (f.centreOf (CELL_IMG), juce::ModifierKeys::rightButtonModifier));
    }
    EXPECT_EQ (openModals(), 1);
    s.repaint_all = 0;
    f.toolbar.reset();   // the host closes the editor while the page is open
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (runUntilNoModal());
    EXPECT_EQ (f.toolbar, nullptr);
    EXPECT_EQ (f.repaints, 0);
    EXPECT_EQ (s.repaint_all, 0);
}
