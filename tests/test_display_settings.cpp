// The display settings the tests and the test host provide: neither this program's own desktop
// start nor a plug-in's copy of the framework, loaded and showing its editor, forks a settings
// probe (a fork there happens while the plug-in's own message thread runs; see
// tools/host_display_settings.h), whatever another test process did meanwhile; and the owner
// a test run starts for its whole length ends with the run.
#include "tests/child_process.h"
#include "tests/desktop_start.h"
#include "tests/editor_fixture.h"
#include "tests/fixture.h"
#include "tests/fork_watch.h"
#include "tests/plugin_fixture.h"
#include "tools/host_message_loop.h"
#include "tools/host_xlib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <future>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

TEST (DisplaySettings, TestDesktopStartForksNoSettingsProbe)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    EXPECT_EQ (desktopStartForks(), 0) << "forks while this process made its desktop";
}

// The case above in a fresh copy of this program, with and without another test process that
// claims the settings and ends between that copy's claim and its desktop.
TEST (DisplaySettings, DesktopStartForksNothingWhateverAnotherProcessDid)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const struct
    {
        const char* label;
        bool another_claim_first;
    } cases[] = {
        { "alone", false },
        { "another test process claimed and ended meanwhile", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        if (c.another_claim_first)
            ::setenv (ANOTHER_CLAIM_FIRST, "1", 1);
        const auto run = runChild (ownCaseCommand ("DisplaySettings.TestDesktopStartForksNoSettingsProbe"), 120000);
        ::unsetenv (ANOTHER_CLAIM_FIRST);
        EXPECT_TRUE (childVerdict (run, ONE_CASE_PASSED)) << run.output;
    }
}

TEST (DisplaySettings, PluginEditorsForkNoSettingsProbe)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    redirectHome();

    for (const auto format : { TPLUGIN_FORMAT::vst3, TPLUGIN_FORMAT::vst2 })
    {
        SCOPED_TRACE (formatLabel (format));
        const int before = forksSoFar();
        juce::String error;
        auto plugin = loadPlugin (format, error);
        ASSERT_NE (plugin, nullptr) << error;
        ASSERT_TRUE (plugin->prepare (44100.0, 512));
        ASSERT_TRUE (plugin->openEditor());
        runMessageLoopFor (50);
        plugin->closeEditor();
        plugin.reset();
        EXPECT_EQ (forksSoFar() - before, 0) << "forks while the plug-in loaded and showed its editor";
    }
}

namespace
{
// The owners' process ids as their starts recorded them in folder, one record per run.
std::set<long> recordedOwners (const juce::File& folder)
{
    std::set<long> owners;
    for (const auto& record : folder.findChildFiles (juce::File::findFiles, false, "display_settings_owner*"))
        owners.insert (record.loadFileAsString().getLargeIntValue());
    return owners;
}

// The one owner recorded in folder, or 0 (none, or several).
long recordedOwner (const juce::File& folder)
{
    const auto owners = recordedOwners (folder);
    return owners.size() == 1 ? *owners.begin() : 0;
}

// Running as a program: an ended process has no executable any more, even before it is
// reaped (what `make test` looks for after the tests).
bool hasExecutable (long pid)
{
    char path[PATH_MAX];
    return ::readlink (("/proc/" + std::to_string (pid) + "/exe").c_str(), path, sizeof path) > 0;
}
} // namespace

// The owner of a run's settings does not outlive the run: it runs until the run's cleanup stops
// it, or until the program that started it ends without one. It keeps its process id where the
// cleanup finds it, and with no display it starts nothing.
TEST (DisplaySettings, RunOwnerEndsWithItsRun)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    const std::string owner = TRELVIK_DISPLAY_SETTINGS_OWNER;
    const auto folder = testHomeFolder().getChildFile ("owner");
    const std::string where = folder.getFullPathName().toStdString();
    // A shell with a command after `start` stays until it returns (a last command alone it may
    // exec), then ends.
    const std::vector<std::string> startInShell = { "/bin/sh", "-c", "'" + owner + "' start '" + where + "' && echo" };
    const struct
    {
        const char* label;
        std::vector<std::string> start;
        bool starts_owner;
        bool runs_until_stopped;   // this process started it and still runs
    } cases[] = {
        { "started by this process", { owner, "start", where }, true, true },
        { "started by a shell that has ended", startInShell, true, false },
        { "no display", { "/usr/bin/env", "-u", "DISPLAY", owner, "start", where }, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (folder.createDirectory());
        const auto started = runChild (c.start, 30000);
        EXPECT_TRUE (childVerdict (started)) << started.output;
        const long pid = recordedOwner (folder);
        EXPECT_EQ (pid > 0, c.starts_owner) << started.output;
        if (pid > 0 && c.runs_until_stopped)
            EXPECT_TRUE (isRunning (pid));
        if (pid > 0 && ! c.runs_until_stopped)
            EXPECT_TRUE (endsSoon (pid)) << "process " << pid << " outlived the program that started it";

        const auto stopped = runChild ({ owner, "stop", where }, 30000);   // the run's cleanup, in every case
        EXPECT_TRUE (childVerdict (stopped)) << stopped.output;
        if (pid > 0)
            EXPECT_FALSE (hasExecutable (pid)) << "process " << pid << " still runs after the cleanup";
        EXPECT_EQ (recordedOwner (folder), 0) << "the record stays after the cleanup";
        ASSERT_TRUE (folder.deleteRecursively());
    }
}

namespace
{
// A virtual X server of this test's own, for what must never be done to the shared display:
// a settings manager that is not ours owning the settings. Ended and reaped with the object.
class TPRIVATE_DISPLAY
{
public:
    TPRIVATE_DISPLAY()
    {
        const std::string server = "/usr/bin/Xvfb";
        int number[2];   // the server writes its display number there once it takes clients
        if (::access (server.c_str(), X_OK) != 0 || ::pipe (number) != 0)
            return;
        ::fcntl (number[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string (number[1]);
        // No reset when its last client leaves: what one client left there stays, as on a desktop.
        const char* argv[] = { server.c_str(), "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0",
                               "320x240x24", nullptr };
        const int quiet = ::open ("/dev/null", O_WRONLY | O_CLOEXEC);
        pid = ::fork();
        if (pid == 0)
        {
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            ::dup2 (quiet, STDOUT_FILENO);
            ::dup2 (quiet, STDERR_FILENO);
            ::execv (argv[0], const_cast<char**> (argv));
            ::_exit (127);
        }
        ::close (quiet);
        ::close (number[1]);
        std::string said;
        char c = 0;
        pollfd readable { number[0], POLLIN, 0 };
        while (said.find ('\n') == std::string::npos && ::poll (&readable, 1, 20000) == 1 && ::read (number[0], &c, 1) == 1)
            said += c;
        ::close (number[0]);
        if (said.find ('\n') != std::string::npos)
            name = ":" + said.substr (0, said.find ('\n'));
    }

    ~TPRIVATE_DISPLAY()
    {
        if (pid <= 0)
            return;
        ::kill (pid, SIGTERM);
        while (::waitpid (pid, nullptr, 0) < 0 && errno == EINTR)
            ;
    }

    std::string name;   // empty: no server
    pid_t pid = -1;
};

// A stand-in for a desktop's settings manager on a display: a connection of its own whose
// window owns the settings selection, without our marker.
class TSTAND_IN_MANAGER
{
public:
    explicit TSTAND_IN_MANAGER (const std::string& displayName)
    {
        if (! loadXlib (x) || (display = x.open_display (displayName.c_str())) == nullptr)
            return;
        selection = x.intern_atom (display, "_XSETTINGS_S0", 0);
        window = x.create_window (display, x.default_root (display), 0, 0, 1, 1, 0, 0, 0);
        x.set_owner (display, selection, window, 0);
        x.sync (display, 0);
    }

    ~TSTAND_IN_MANAGER()
    {
        if (display != nullptr)
            x.close_display (display);
    }

    bool ownsTheSettings()
    {
        return display != nullptr && (x.sync (display, 0), x.get_owner (display, selection) == window);
    }

    // Gives the settings up, as a manager that quits does: done once the server has it.
    void release()
    {
        if (display != nullptr)
            x.set_owner (display, selection, 0, 0), x.sync (display, 0);
    }

private:
    TXLIB x;
    void* display = nullptr;
    unsigned long selection = 0, window = 0;
};

std::vector<std::string> onDisplay (const std::string& name, std::vector<std::string> command)
{
    command.insert (command.begin(), { "/usr/bin/env", "DISPLAY=" + name });
    return command;
}

// A stand-in for one ctest run of the tests' fixture: a shell of its own that runs `start` and,
// once told to, `stop`, each as its child (with a command after it, a shell forks for a command
// instead of becoming it). The shell runs on a thread of its own and is told to stop, at the
// latest, as the object goes.
class TSTAND_IN_RUN
{
public:
    TSTAND_IN_RUN (const std::string& displayName, const juce::File& folder, const std::string& name)
        : started (folder.getChildFile (name + ".started")), told (folder.getChildFile (name + ".stop"))
    {
        const std::string owner = "'" + std::string (TRELVIK_DISPLAY_SETTINGS_OWNER) + "'";
        const std::string where = "'" + folder.getFullPathName().toStdString() + "'";
        const std::string script = owner + " start " + where + " && : > '" + started.getFullPathName().toStdString()
                                 + "' && until [ -e '" + told.getFullPathName().toStdString()
                                 + "' ]; do sleep 0.01; done && " + owner + " stop " + where + " && echo";
        const auto command = onDisplay (displayName, { "/bin/sh", "-c", script });
        run = std::async (std::launch::async, [command] { return runChild (command, 60000); });
    }

    ~TSTAND_IN_RUN()
    {
        if (run.valid())
            stop();
    }

    // True once its `start` has returned, within 30 seconds.
    bool hasStarted()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
        while (! started.exists() && run.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready
               && std::chrono::steady_clock::now() < deadline)
            ;
        return started.exists();
    }

    // Runs its `stop` and waits for the shell to end (runChild's deadline bounds the wait).
    TCHILD_RUN stop()
    {
        told.create();
        return run.get();
    }

private:
    juce::File started, told;
    std::future<TCHILD_RUN> run;
};
} // namespace

// A manager that owns the settings keeps them, even on the window id a process of ours once
// owned them with (on a display with no other client, the server hands the freed id to the next
// connection's first window): neither a test process nor a run's owner takes them over.
TEST (DisplaySettings, AManagerKeepsTheSettingsOnAWindowIdOnceOurs)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    TPRIVATE_DISPLAY display;
    if (display.name.empty())
        GTEST_SKIP() << "no virtual X server to start";
    const std::string owner = TRELVIK_DISPLAY_SETTINGS_OWNER;
    const auto folder = testHomeFolder();

    const auto before = runChild (onDisplay (display.name, claimingCopyCommand()), 120000);
    ASSERT_TRUE (childVerdict (before)) << before.output;
    TSTAND_IN_MANAGER manager (display.name);
    ASSERT_TRUE (manager.ownsTheSettings());

    const struct
    {
        const char* label;
        std::vector<std::string> command;
    } cases[] = {
        { "a test process", claimingCopyCommand() },
        { "a run's owner", { owner, "start", folder.getFullPathName().toStdString() } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto run = runChild (onDisplay (display.name, c.command), 120000);
        EXPECT_TRUE (childVerdict (run)) << run.output;
        EXPECT_TRUE (manager.ownsTheSettings()) << "taken over";
        EXPECT_EQ (recordedOwner (folder), 0) << "a run's owner stays with nothing to hold";
    }
}

// Two runs of one build folder overlap on one display: each run's stop ends its own owner and
// no other, whether the first run found the settings owned and recorded none, or recorded one
// that the second run's owner waits for.
TEST (DisplaySettings, OverlappingRunsEachStopOnlyTheirOwnOwner)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    TPRIVATE_DISPLAY display;
    if (display.name.empty())
        GTEST_SKIP() << "no virtual X server to start";
    const auto folder = testHomeFolder().getChildFile ("runs");

    const struct
    {
        const char* label;
        bool manager_at_first_start;   // the first run finds the settings owned and records no owner
    } cases[] = {
        { "a manager owned the settings at the first run's start", true },
        { "the second run's owner waits for the first run's", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_TRUE (folder.createDirectory());
        {
            std::optional<TSTAND_IN_MANAGER> manager;
            if (c.manager_at_first_start)
                manager.emplace (display.name);
            ASSERT_TRUE (! manager || manager->ownsTheSettings());

            TSTAND_IN_RUN first (display.name, folder, "first");
            ASSERT_TRUE (first.hasStarted());
            const long firstOwner = recordedOwner (folder);
            EXPECT_EQ (firstOwner > 0, ! c.manager_at_first_start);
            if (manager)
                manager->release();

            TSTAND_IN_RUN second (display.name, folder, "second");
            ASSERT_TRUE (second.hasStarted());
            auto owners = recordedOwners (folder);
            owners.erase (firstOwner);
            const long secondOwner = owners.size() == 1 ? *owners.begin() : 0;
            ASSERT_GT (secondOwner, 0) << "the second run recorded no owner of its own";

            const auto firstStopped = first.stop();
            EXPECT_TRUE (childVerdict (firstStopped)) << firstStopped.output;
            EXPECT_TRUE (isRunning (secondOwner)) << "the first run's stop ended the second run's owner";
            if (firstOwner > 0)
                EXPECT_FALSE (hasExecutable (firstOwner)) << "the first run's owner still runs after its stop";

            const auto secondStopped = second.stop();
            EXPECT_TRUE (childVerdict (secondStopped)) << secondStopped.output;
            EXPECT_FALSE (hasExecutable (secondOwner)) << "the second run's owner still runs after its stop";
            EXPECT_TRUE (recordedOwners (folder).empty()) << "a record stays after both runs' stops";
        }
        ASSERT_TRUE (folder.deleteRecursively());
    }
}
