// Shared by the toolbar tests: live processors in a private HOME, a toolbar laid out at
// 960 x 35 on the first one's record (no editor, no window), a drag tracker the tests set,
// the help lines it sends, and synthetic pointer events with a press position.
#pragma once

#include "editor/toolbar/toolbar.h"
#include "engine/data_manager.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tests/editor_fixture.h"
#include "views/drag_tracker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Creates `count` processors, wires the first one's record to the fixture's tracker and to a sink
// that collects each help line with its level, marks that record's slot as having its editor
// shown, then builds a toolbar on that record that counts its repaint and invalidate callbacks.
// Teardown runs the other way: the toolbar goes first, then the record loses its callback and
// tracker pointer. The gesture helpers reach cells by their centres, and click and wheel hover
// first so the toolbar sees enter and move before the press or wheel.
struct TTOOLBAR_FIXTURE
{
    struct TLINE
    {
        juce::String text;
        int level;
    };

    // Declared before `instances`, so HOME is redirected before any processor is constructed.
    TTEST_HOME home = redirectHome (true, false);
    std::vector<std::unique_ptr<TrelvikAudioProcessor>> instances;
    TDRAG_TRACKER tracker;
    std::unique_ptr<TOOLBAR> toolbar;
    std::vector<TLINE> lines;
    int repaints = 0, invalidations = 0;

    explicit TTOOLBAR_FIXTURE (int count = 1)
    {
        // `record()` reads index 0, so `count` must be at least 1.
        for (int i = 0; i < count; ++i)
            instances.push_back (std::make_unique<TrelvikAudioProcessor>());
        auto& r = record();
        r.drag_tracker = &tracker;
        r.on_message = [this] (const juce::String& text, int level) { lines.push_back ({ text, level }); };
        store().slots[r.instance_index].editor_shown = 1;

        toolbar = std::make_unique<TOOLBAR>();
        toolbar->record = &r;
        toolbar->on_repaint = [this] { ++repaints; };
        toolbar->on_invalidate = [this] { ++invalidations; };
        // Bounds are set last, once the record and both callbacks are attached.
        toolbar->setBounds (0, 0, 960, 35);
    }

    ~TTOOLBAR_FIXTURE()
    {
        toolbar.reset();
        // The record outlives this body, but the lambda captures `this`, so it is cleared here.
        record().on_message = nullptr;
        // `tracker` is destroyed before `instances`, so the record must not keep pointing at it.
        record().drag_tracker = nullptr;
    }

    TSOUND_STORE& store() { return *getSoundStore(); }
    // The index is not checked against `instances.size()`.
    DATA_MANAGER& record (int i = 0) { return instances[(size_t) i]->record; }
    TOOLBAR& bar() { return *toolbar; }

    juce::Point<int> centreOf (int cell) { return bar().cells[cell].bounds.getCentre(); }

    juce::MouseEvent event (juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                            juce::Point<int> down = { -1, -1 })
    {
        return pointerEvent (*toolbar, p, mods, down);
    }

    // The pointer comes in and rests over a cell.
    void hover (int cell)
    {
        const auto p = centreOf (cell);
        // Empty modifiers: the pointer moves with no button held.
        bar().mouseEnter (event (p, {}));
        bar().mouseMove (event (p, {}));
    }

    void click (int cell, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        hover (cell);
        const auto p = centreOf (cell);
        bar().mouseDown (event (p, mods));
        bar().mouseUp (event (p, {}));
    }

    void wheel (int cell, float dy, juce::ModifierKeys mods = {})
    {
        hover (cell);
        // Only `deltaY` is set; every other wheel field stays zero.
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        bar().mouseWheelMove (event (centreOf (cell), mods), w);
    }

    bool said (const juce::String& text, int level) const
    {
        // Both text and level must match; an empty `lines` gives false.
        for (const auto& l : lines)
            if (l.text == text && l.level == level)
                return true;
        return false;
    }
};
