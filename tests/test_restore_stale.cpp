// What a host restore leaves behind for the open editor: the instances panel shows the
// positions as the restore left them, a pack's undo no longer takes the layout back to
// before the restore, and a restored "Use Open GL" attaches or detaches an open editor's
// context. Live processors sharing the store, as in a host.
#include "editor/plugin_editor.h"
#include "engine/preset.h"
#include "tests/instances_fixture.h"
#include "tests/state_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace
{
std::array<juce::String, POSITION_COUNT> cellLabels (const INSTANCES_SETUP& panel)
{
    std::array<juce::String, POSITION_COUNT> labels;
    for (int id = 0; id < POSITION_COUNT; ++id)
        labels[(size_t) id] = panel.cells[id].label;
    return labels;
}

std::array<const DATA_MANAGER*, POSITION_COUNT> layoutOf (const TSOUND_STORE& s)
{
    std::array<const DATA_MANAGER*, POSITION_COUNT> layout {};
    for (int id = 0; id < POSITION_COUNT; ++id)
        layout[(size_t) id] = s.slots[id].data.load();
    return layout;
}

// The instance's own block, restored as a host restores it, after `change` edits it.
void restoreOwnBlock (TrelvikAudioProcessor& processor, const std::function<void (TPRESET&)>& change)
{
    auto block = blockOf (hostSave (processor));
    change (block);
    hostRestore (processor, block);
}

struct TSTALE_CASE
{
    const char* label;
    std::function<void()> run;   // sets the case up, restores, and checks what the editor has
};

const TSTALE_CASE STALE_CASES[] = {
    { "an open instances panel shows the restored positions", []
      {
          TINSTANCES_FIXTURE f (3);
          auto& p = f.panel();
          renderComponent (p);   // the panel has painted what the positions were

          // Instance 2's block was saved at position 5 under another name: it moves there.
          restoreOwnBlock (*f.instances[2], [] (TPRESET& block)
                           {
                               block.view.instance_index = 5;
                               writePresetText (block.view.sound_name, "Moved", false);
                           });
          ASSERT_EQ (f.record (2).instance_index, 5);
          EXPECT_TRUE (f.store().instances_changed.pending());

          renderComponent (p);   // its next paint, as the frame tick asks for it
          const auto shown = cellLabels (p);
          p.refreshCells();
          EXPECT_EQ (shown, cellLabels (p));
          EXPECT_EQ (shown[5], "Moved");
          EXPECT_EQ (shown[2], "");
      } },
    { "a pack's undo after a restore changes nothing", []
      {
          TINSTANCES_FIXTURE f (4);
          auto& s = f.store();
          auto& p = f.panel();
          f.instances.erase (f.instances.begin() + 1);   // a gap at position 1
          f.press (p.pack_button.getCentre());
          ASSERT_EQ (s.groups.pack_undo_available, 1);

          restoreOwnBlock (*f.instances[0], [] (TPRESET&) {});
          const auto restored = layoutOf (s);
          EXPECT_EQ (s.groups.pack_undo_available, 0);

          f.press (p.undo_button.getCentre());
          EXPECT_EQ (layoutOf (s), restored);
      } },
    { "a restored \"Use Open GL\" switches an open editor", []
      {
          TINSTANCES_FIXTURE f (1);
          auto& s = f.store();
          TrelvikAudioProcessorEditor editor (*f.instances[0]);
          editor.updateFrame();
          ASSERT_EQ (editor.gl_context.getTargetComponent(), nullptr);

          for (const uint8_t on : { 1, 0 })
          {
              SCOPED_TRACE ((int) on);
              restoreOwnBlock (*f.instances[0], [on] (TPRESET& block) { block.fft.use_opengl = on; });
              EXPECT_TRUE (s.opengl_change_pending.pending());
              editor.updateFrame();
              EXPECT_EQ (editor.gl_context.getTargetComponent() == &editor, on == 1);
              EXPECT_FALSE (s.opengl_change_pending.pending());
          }
      } },
};
} // namespace

TEST (RestoreLeavesNothingStale, ForTheOpenEditor)
{
    for (const auto& c : STALE_CASES)
    {
        SCOPED_TRACE (c.label);
        c.run();
    }
}
