// What a host restore leaves behind for the open editors: the instances panel shows the
// positions as the restore left them, a pack's undo no longer takes the layout or the names
// back to before the restore, and a restored "Use Open GL" attaches or detaches every open
// editor's context, also when it comes while a page toggle's delay runs. Live processors
// sharing the store, as in a host.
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

          // The restore renames the instance: the backup holds the name from before.
          restoreOwnBlock (*f.instances[0], [] (TPRESET& block) { writePresetText (block.view.sound_name, "Renamed", false); });
          const auto restored = layoutOf (s);
          const int position = f.record (0).instance_index;
          ASSERT_EQ (s.slots[position].name, "Renamed");
          EXPECT_EQ (s.groups.pack_undo_available, 0);

          f.press (p.undo_button.getCentre());
          EXPECT_EQ (layoutOf (s), restored);
          EXPECT_EQ (s.slots[position].name, "Renamed");
      } },
    { "a restored \"Use Open GL\" switches every open editor", []
      {
          TINSTANCES_FIXTURE f (2);
          auto& s = f.store();
          TrelvikAudioProcessorEditor editor (*f.instances[0]), other (*f.instances[1]);
          editor.updateFrame();
          ASSERT_EQ (editor.gl_context.getTargetComponent(), nullptr);
          ASSERT_EQ (other.gl_context.getTargetComponent(), nullptr);

          for (const uint8_t on : { 1, 0 })
          {
              SCOPED_TRACE ((int) on);
              restoreOwnBlock (*f.instances[0], [on] (TPRESET& block) { block.fft.use_opengl = on; });
              EXPECT_TRUE (s.opengl_change_pending.pending());
              editor.updateFrame();   // one editor's frame takes the request for all
              EXPECT_EQ (editor.gl_context.getTargetComponent() == &editor, on == 1);
              EXPECT_EQ (other.gl_context.getTargetComponent() == &other, on == 1);
              EXPECT_FALSE (s.opengl_change_pending.pending());
          }
      } },
    { "a restore within a page toggle's delay switches every open editor", []
      {
          TINSTANCES_FIXTURE f (2);
          auto& s = f.store();
          TrelvikAudioProcessorEditor editor (*f.instances[0]), other (*f.instances[1]);

          for (const uint8_t on : { 1, 0 })
          {
              SCOPED_TRACE ((int) on);
              editor.openGLChanged();   // the user flipped the page's toggle: its delay runs
              restoreOwnBlock (*f.instances[0], [on] (TPRESET& block) { block.fft.use_opengl = on; });
              ASSERT_TRUE (editor.gl_switch_timer.isTimerRunning());
              editor.gl_switch_timer.timerCallback();   // the delay ends before another frame
              EXPECT_EQ (editor.gl_context.getTargetComponent() == &editor, on == 1);
              EXPECT_EQ (other.gl_context.getTargetComponent() == &other, on == 1);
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
