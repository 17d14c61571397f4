// Shared by the instances and sets manager tests: live processors in a private HOME, so
// they share one store as in a host; an instances manager on the first one's record (or
// another's), laid out in the map view at 960 x 400 (no editor, no window); the help lines
// it sends; synthetic pointer events with a press position.
#pragma once

#include "editor/panels/instances_setup.h"
#include "engine/data_manager.h"
#include "engine/processor.h"
#include "engine/sound_store.h"
#include "tests/editor_fixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

struct TINSTANCES_FIXTURE
{
    struct TLINE
    {
        juce::String text;
        int level;
    };

    TTEST_HOME home = redirectHome (true, false);
    std::vector<std::unique_ptr<TrelvikAudioProcessor>> instances;
    std::unique_ptr<INSTANCES_SETUP> setup;
    std::vector<TLINE> lines;
    int repaints = 0;
    int own = 0;

    explicit TINSTANCES_FIXTURE (int count = 3, int ownInstance = 0) : own (ownInstance)
    {
        for (int i = 0; i < count; ++i)
            instances.push_back (std::make_unique<TrelvikAudioProcessor>());
        auto& r = record (own);
        r.on_message = [this] (const juce::String& text, int level) { lines.push_back ({ text, level }); };

        setup = std::make_unique<INSTANCES_SETUP>();
        setup->setRecord (&r);
        setup->on_repaint = [this] { ++repaints; };
        setup->set_manager.on_repaint = [this] { ++repaints; };
        setup->button_height = 21;
        setup->map_view_bounds = { 0, 0, 960, 400 };
        setup->sets_view_bounds = { 0, 300, 960, 80 };
        setup->setBounds (setup->map_view_bounds);
        setup->setVisible (true);
    }

    ~TINSTANCES_FIXTURE()
    {
        setup.reset();
        record (own).on_message = nullptr;
    }

    TSOUND_STORE& store() { return *getSoundStore(); }
    DATA_MANAGER& record (int i) { return instances[(size_t) i]->record; }
    INSTANCES_SETUP& panel() { return *setup; }

    juce::Point<int> centreOf (int id) { return panel().cells[id].bounds.getCentre().roundToInt(); }

    static juce::MouseEvent event (juce::Component& c, juce::Point<int> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                   juce::Point<int> down = { -1, -1 })
    {
        return pointerEvent (c, p, mods, down);
    }

    // A press at `from`, a drag and a release at `to`, with these buttons and keys.
    void dragCells (int from, int to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& p = panel();
        const auto a = centreOf (from), b = centreOf (to);
        p.mouseDown (event (p, a, mods));
        if (a != b)
            p.mouseDrag (event (p, b, mods, a));
        p.mouseUp (event (p, b, mods.withoutMouseButtons(), a));
    }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto& p = panel();
        const auto q = at.roundToInt();
        p.mouseDown (event (p, q, mods));
        p.mouseUp (event (p, q, mods.withoutMouseButtons()));
    }

    juce::String lastLine() const { return lines.empty() ? juce::String() : lines.back().text; }
    int lastLevel() const { return lines.empty() ? -1 : lines.back().level; }
};
