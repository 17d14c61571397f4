// The display settings the test host provides: a plug-in's copy of the framework, loaded and
// showing its editor, finds them and forks no settings probe (a fork there happens while the
// plug-in's own message thread runs; see tools/host_display_settings.h).
#include "tests/editor_fixture.h"
#include "tests/plugin_fixture.h"
#include "tools/host_message_loop.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>

namespace
{
// Every fork of this process, whichever copy of the framework or library makes it. A handler
// cannot be removed again: it counts only while a test arms it.
std::atomic<bool> counting { false };
std::atomic<int> forks { 0 };

void countFork()
{
    if (counting.load())
        forks.fetch_add (1);
}

struct TFORK_COUNT
{
    TFORK_COUNT()
    {
        static const int registered = ::pthread_atfork (&countFork, nullptr, nullptr);
        (void) registered;
        forks.store (0);
        counting.store (true);
    }
    ~TFORK_COUNT() { counting.store (false); }
    int now() const { return forks.load(); }
};
}

TEST (DisplaySettings, PluginEditorsForkNoSettingsProbe)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();

    for (const auto format : { TPLUGIN_FORMAT::vst3, TPLUGIN_FORMAT::vst2 })
    {
        SCOPED_TRACE (formatLabel (format));
        TFORK_COUNT count;
        juce::String error;
        auto plugin = loadPlugin (format, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->prepare (44100.0, 512));
        ASSERT_TRUE (plugin->openEditor());
        runMessageLoopFor (50);
        plugin->closeEditor();
        plugin.reset();
        EXPECT_EQ (count.now(), 0) << "forks while the plug-in loaded and showed its editor";
    }
}
