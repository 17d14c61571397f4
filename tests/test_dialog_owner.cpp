// Every dialog and message box of the editor belongs to the component that opened it. When
// the host closes the editor while one is open, the box goes with its owner: nothing stays
// modal for the process (which would keep every other editor, and the reopened one, from
// taking clicks), and no answer reaches what is gone.
#include "editor/about/update_check.h"
#include "tests/editor_fixture.h"
#include "tests/local_service_fixture.h"

#include <gtest/gtest.h>

namespace
{
// One instance with its editor, as a host shows it, and the update service a row may ask.
struct TDIALOG_RIG
{
    TTEST_HOME home = redirectHome (true, false);
    TrelvikAudioProcessor processor;
    TSOUND_STORE& s = *processor.store;
    std::unique_ptr<TrelvikAudioProcessorEditor> editor = std::make_unique<TrelvikAudioProcessorEditor> (processor);
    std::unique_ptr<TLOCAL_SERVICE> service;

    TOOLBAR& toolbar() { return editor->toolbar; }

    // A double click on a toolbar cell, the pointer resting on it first.
    void doubleClickCell (int cell, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& bar = toolbar();
        const auto p = bar.cells[cell].bounds.getCentre();
        bar.mouseEnter (pointerEvent (bar, p, {}));
        bar.mouseMove (pointerEvent (bar, p, {}));
        bar.mouseDoubleClick (pointerEvent (bar, p, mods));
    }

    // The about panel's "check for updates", asking the local service.
    void checkForUpdatesLocally()
    {
        service = std::make_unique<TLOCAL_SERVICE> (TLOCAL_SERVICE::MODE::https,
                                                     TLOCAL_SERVICE::okReply (versionDocument ("1.3.11")));
        auto& about = editor->scope.about;
        about.on_check_updates = [asked = serviceFor (*service)] (juce::Component& anchor) { checkForUpdates (&anchor, asked); };
        about.update_button.onClick();
    }
};

juce::ModalComponentManager& modals() { return *juce::ModalComponentManager::getInstance(); }

juce::AlertWindow* openBox()
{
    return modals().getNumModalComponents() == 1 ? dynamic_cast<juce::AlertWindow*> (modals().getModalComponent (0)) : nullptr;
}

int boxesOnDesktop()
{
    int boxes = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
            ++boxes;
    return boxes;
}

struct TDIALOG_KIND
{
    const char* what;
    std::function<void (TDIALOG_RIG&)> open;       // the owner opens its box; "123" is typed into it
    std::function<void (TDIALOG_RIG&)> untouched;  // after the owner went: nothing was answered
};
}

TEST (DialogClosesWithOwner, EveryBoxGoesWithTheEditorThatOpenedItAndAnswersNothing)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    const TDIALOG_KIND kinds[] = {
        { "toolbar: latency value",
          [] (TDIALOG_RIG& r) { r.s.global_latency = 7; r.doubleClickCell (CELL_LAT); },
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.s.global_latency, 7); } },
        { "toolbar: Edit sound name",
          [] (TDIALOG_RIG& r)
          {
              r.s.slots[0].name = "kick";
              r.doubleClickCell (0, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
          },
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.s.slots[0].name, "kick"); } },
        { "instances manager: group name and colour",
          [] (TDIALOG_RIG& r)
          {
              auto& p = r.editor->instances_setup;
              p.mouseDoubleClick (pointerEvent (p, p.group_label_rects[2].getCentre().roundToInt()));
          },
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.s.groups.group_names[2], "C"); } },
        { "sets manager: set name and colour",
          [] (TDIALOG_RIG& r)
          {
              r.s.sets.names.set (5, "mix");
              r.s.sets.sets_view = 1;
              r.editor->instances_setup.applyView();
              auto& m = r.editor->instances_setup.set_manager;
              m.setBounds (0, 0, 960, 160);
              m.mouseDoubleClick (pointerEvent (m, m.cells[5].getCentre().roundToInt()));
          },
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.s.sets.names[5], "mix"); } },
        { "overlay: value",
          [] (TDIALOG_RIG& r)
          {
              r.editor->scope.overlay.askValue ("Enter Db value:", -6.0, -24.0, 12.0,
                                                [&r] (double) { r.s.global_latency = -1; });
          },
          [] (TDIALOG_RIG& r) { EXPECT_NE (r.s.global_latency, -1); } },
        { "about panel: versions",
          [] (TDIALOG_RIG& r) { r.checkForUpdatesLocally(); },
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.service->requests().size(), 1u); } },
        { "about panel: change log",
          [] (TDIALOG_RIG& r)
          {
              r.checkForUpdatesLocally();
              ASSERT_NE (openBox(), nullptr);
              openBox()->exitModalState (2);   // "show change log"
              runMessageLoopUntil ([&r] { return r.service->requests().size() == 2 && openBox() != nullptr; }, 5000);
              ASSERT_NE (openBox(), nullptr);
              EXPECT_EQ (openBox()->getName(), "Change log:");
          },
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.service->requests().size(), 2u); } },
        { "about panel: store result",
          [] (TDIALOG_RIG& r) { r.editor->scope.about.store_button.onClick(); },
          [] (TDIALOG_RIG& r) { EXPECT_TRUE (r.home.trelvik.getChildFile ("default.preset").existsAsFile()); } },
        { "editor: preset conflict",
          [] (TDIALOG_RIG& r)
          {
              r.s.preset_guard.conflict = 1;
              r.s.preset_guard.banner = "conflict";
              renderComponent (*r.editor);
              r.editor->mouseDown (pointerEvent (*r.editor, { 20, 10 }));
          },
          // The conflict belongs to the store: it is cleared however the box went.
          [] (TDIALOG_RIG& r) { EXPECT_EQ (r.s.preset_guard.conflict, 0); EXPECT_EQ (r.s.preset_guard.dialog_shown, 0); } },
    };

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.what);
        TDIALOG_RIG r;
        kind.open (r);
        auto* box = openBox();
        ASSERT_NE (box, nullptr);
        typeInto (*box, "123");
        EXPECT_EQ (boxesOnDesktop(), 1);

        r.editor.reset();   // the host closes the editor
        EXPECT_EQ (modals().getNumModalComponents(), 0);
        EXPECT_EQ (boxesOnDesktop(), 0);
        runMessageLoopFor (50);
        kind.untouched (r);

        // The editor opened again takes clicks.
        TrelvikAudioProcessorEditor again (r.processor);
        EXPECT_FALSE (again.toolbar.isCurrentlyBlockedByAnotherModalComponent());

        // Whatever failed above, the next row starts with nothing open.
        modals().cancelAllModalComponents();
        runUntilNoModal();
    }
}
