// The diagnostic log: on only when log.txt exists at the first line of the process,
// header first, CR LF lines, "cleared" restart, and nothing wiped once logging ended.
// Each case decides "on or off" afresh (the store guard restarts the log before it); the
// whole life of a process, from the store's construction to its destructor at unload, is
// read from a small host process of its own (tests/log_host).
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/processor.h"
#include "tests/fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <thread>

namespace
{
    juce::StringArray logLines (const juce::File& file)
    {
        juce::StringArray lines;
        lines.addTokens (file.loadFileAsString(), "\r\n", {});
        return lines;
    }

    // True when `expected` appears in `lines` in this order (other lines may stand between).
    ::testing::AssertionResult containsInOrder (const juce::StringArray& lines, const juce::StringArray& expected)
    {
        int at = 0;
        for (auto& want : expected)
        {
            while (at < lines.size() && lines[at] != want)
                ++at;
            if (at == lines.size())
                return ::testing::AssertionFailure() << "missing or out of order: \"" << want << "\"\n"
                                                     << lines.joinIntoString ("\n");
            ++at;
        }
        return ::testing::AssertionSuccess();
    }

    ino_t inodeOf (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
    }

    // The log's folder takes no new file while log.txt itself stays writable. Permissions
    // do not bind root, so root drops to an ordinary user meanwhile; all is put back at the end.
    struct TREFUSING_FOLDER
    {
        juce::File folder, log;
        bool dropped = false;

        TREFUSING_FOLDER (const juce::File& f, const juce::File& l) : folder (f), log (l)
        {
            ::chmod (log.getFullPathName().toRawUTF8(), 0666);
            ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
            if (::geteuid() == 0)
                dropped = ::seteuid (65534) == 0;
        }

        ~TREFUSING_FOLDER()
        {
            if (dropped)
                ::seteuid (0);
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
        }

        bool refuses() const
        {
            const auto probe = folder.getChildFile ("probe");
            return ! probe.create();
        }
    };
}

TEST (Log, NoLogFileMeansNothingIsEverWritten)
{
    auto home = redirectHome (false, false);
    {
        TrelvikAudioProcessor a;
        TrelvikAudioProcessor b;
        writeLog ("a line");
    }
    EXPECT_FALSE (home.log.exists());
    EXPECT_FALSE (home.trelvik.exists());
}

TEST (Log, FolderNamedLogTxtCountsAsAbsent)
{
    auto home = redirectHome (true, false);
    auto folder = home.log;
    ASSERT_TRUE (folder.createDirectory());
    writeLog ("a line");
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST (Log, HeaderThenLifecycleLinesOfTwoInstancesInOrder)
{
    auto home = redirectHome (true, false);
    auto file = home.log;
    ASSERT_TRUE (file.replaceWithText ("old content of an earlier process"));

    ASSERT_TRUE (runLogHost());

    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.contains ("old content"));
    EXPECT_TRUE (text.startsWith (juce::String (LOG_STARS) + "\r\nLOG started on "));
    EXPECT_TRUE (text.contains ("\r\nBuild: 1.3.10 | Released: Nov 30 2023\r\n"));
    EXPECT_TRUE (text.endsWith ("\r\n"));

    const auto lines = logLines (file);
    EXPECT_TRUE (containsInOrder (lines, {
        LOG_STARS, "Build: 1.3.10 | Released: Nov 30 2023", LOG_STARS,
        "Init 128x Sound Instances ", "Init TSKIN3 - backup", "Init TKIV_LOOK",
        "Init TSYNC", "Init TDUR", "Init DSP | peaks, true peak, zero_crossings, lufs, env..",
        "Init TSKIN3 - main", "Init TSKIN3 - undo", "Init TSKIN",
        "SI CREATED", LOG_STARS, "Initializing env..", "Initializing env..OK",
        "Clearing smp buffers..", "Initializing sets..",
        "DATA manager CREATED", "checking dft skin file..", "DATA manager CREATED OK",
        "PROCESSOR CREATED", "new instance id: 0", "loading dft preset..", "loading dft preset..ok",
        "Re-init group names, skin, sets to dft.", "Total dlls: 1", "VST3: no",
        "DATA manager CREATED", "PROCESSOR CREATED", "new instance id: 1", "Total dlls: 2" }));

    auto count = [&lines] (const char* line) { return std::count (lines.begin(), lines.end(), juce::String (line)); };
    EXPECT_EQ (count ("Init 128x Sound Instances "), 1);
    EXPECT_EQ (count ("Re-init group names, skin, sets to dft."), 1);
}

TEST (Log, RestartsWithClearedPastTheLimit)
{
    auto home = redirectHome();
    auto file = home.log;

    writeLog ("first");  // header and the line
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (file.getSize());
        while (out.getPosition() < 10241)
            out.writeByte ('x');
    }
    ASSERT_EQ (file.getSize(), 10241);

    writeLog ("the line");
    EXPECT_EQ (file.loadFileAsString(), juce::String ("cleared\r\n\r\n") + LOG_STARS + "\r\nthe line\r\n");
}

TEST (Log, ClearsInPlaceWhereTheFolderTakesNoNewFile)
{
    auto home = redirectHome();
    auto file = home.log;
    writeLog ("first");
    const auto inode = inodeOf (file);
    ASSERT_NE (inode, (ino_t) 0);

    const juce::String line = juce::String::repeatedString ("y", 98);
    int largest = 0;
    {
        TREFUSING_FOLDER refusing (home.trelvik, file);
        ASSERT_TRUE (refusing.refuses());
        // Five limits' worth of lines: a clear that needs a new file fails every time.
        for (int i = 0; i < 5 * (int) LOG_SIZE_LIMIT / 100; ++i)
        {
            writeLog (line);
            largest = juce::jmax (largest, (int) file.getSize());
        }
    }

    // At most one line past the limit, then the next line clears it.
    EXPECT_LE (largest, LOG_SIZE_LIMIT + line.length() + 2);
    EXPECT_EQ (inodeOf (file), inode);   // the same file, emptied where it stands
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith (juce::String ("cleared\r\n\r\n") + LOG_STARS + "\r\n" + line + "\r\n"));
    EXPECT_TRUE (text.endsWith (line + "\r\n"));
    EXPECT_EQ (home.trelvik.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (Log, AClearReplacesALogItCannotOpenWhole)
{
    // log.txt can no longer be opened for writing, its folder takes new files: the clear
    // replaces the file instead of emptying it, whole or not at all. With writes cut short
    // (a full disk) the log stays as it was, and no temporary is left beside it. A log.txt
    // that opens but takes only part of "cleared" is emptied again and the replacement is
    // tried: the log never holds part of the clear's line, and the next line starts it.
    enum class TOUTCOME { replaced, as_it_was, emptied };
    struct TCASE
    {
        const char* label;
        bool log_opens;       // log.txt stays writable
        rlim_t write_limit;   // bytes a write may reach; RLIM_INFINITY for no limit
        TOUTCOME outcome;
    };
    const TCASE cases[] = {
        { "the replacement written whole", false, RLIM_INFINITY, TOUTCOME::replaced },
        { "the replacement cut short", false, 4, TOUTCOME::as_it_was },   // shorter than "cleared"
        { "opened, cut short in place", true, 4, TOUTCOME::emptied },
    };
    // The line that finds the log too large: short enough to fit the limit whole.
    const juce::String line ("ok");

    struct rlimit savedLimit {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &savedLimit), 0);
    struct sigaction ignore {}, savedAction {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ (::sigaction (SIGXFSZ, &ignore, &savedAction), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto home = redirectHome();
        auto file = home.log;
        const juce::String filler = juce::String::repeatedString ("x", 98);
        while (file.getSize() <= LOG_SIZE_LIMIT)
            writeLog (filler);
        const auto inode = inodeOf (file);
        const auto before = file.loadFileAsString();

        ::chmod (file.getFullPathName().toRawUTF8(), c.log_opens ? 0666 : 0444);
        ::chmod (home.trelvik.getFullPathName().toRawUTF8(), 0777);
        const bool dropped = ::geteuid() == 0 && ::seteuid (65534) == 0;
        auto limited = savedLimit;
        limited.rlim_cur = juce::jmin (c.write_limit, savedLimit.rlim_max);
        const bool limitSet = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
        writeLog (line);
        ::setrlimit (RLIMIT_FSIZE, &savedLimit);
        if (dropped)
            ::seteuid (0);
        ::chmod (home.trelvik.getFullPathName().toRawUTF8(), 0755);
        ASSERT_TRUE (limitSet);

        switch (c.outcome)
        {
            case TOUTCOME::replaced:
                EXPECT_NE (inodeOf (file), inode);
                EXPECT_EQ (file.loadFileAsString(), juce::String ("cleared\r\n\r\n") + LOG_STARS + "\r\n" + line + "\r\n");
                break;
            case TOUTCOME::as_it_was:
                EXPECT_EQ (inodeOf (file), inode);
                EXPECT_EQ (file.loadFileAsString(), before);
                break;
            case TOUTCOME::emptied:
                EXPECT_EQ (inodeOf (file), inode);
                EXPECT_EQ (file.loadFileAsString(), line + "\r\n");
                break;
        }
        EXPECT_EQ (home.trelvik.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        ::chmod (file.getFullPathName().toRawUTF8(), 0644);
    }
    ::sigaction (SIGXFSZ, &savedAction, nullptr);
}

TEST (Log, NoLineWrittenDuringAClearIsLost)
{
    auto home = redirectHome();
    auto file = home.log;
    writeLog ("first");

    // Four threads log numbered lines through several clears. After the last clear each
    // thread's lines must run on without a gap up to its last one: a line written into a
    // file being replaced, or wiped by a second clear, leaves a hole.
    constexpr int threads = 4, lines = 400;
    const juce::String padding = juce::String::repeatedString ("z", 40);
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back ([t, &padding]
        {
            for (int n = 0; n < lines; ++n)
                writeLog ("t" + juce::String (t) + " n" + juce::String (n) + " " + padding);
        });
    for (auto& w : writers)
        w.join();

    const auto all = logLines (file);
    ASSERT_EQ (all[0], "cleared");
    std::vector<int> last (threads, -1);
    for (int i = 1; i < all.size(); ++i)
    {
        if (all[i].isEmpty() || all[i] == LOG_STARS)
            continue;
        const auto words = juce::StringArray::fromTokens (all[i], " ", {});
        ASSERT_EQ (words.size(), 3) << all[i];
        ASSERT_EQ (words[2], padding) << all[i];
        const int t = words[0].substring (1).getIntValue();
        const int n = words[1].substring (1).getIntValue();
        ASSERT_TRUE (juce::isPositiveAndBelow (t, threads)) << all[i];
        if (last[(size_t) t] >= 0)
            EXPECT_EQ (n, last[(size_t) t] + 1) << "thread " << t;
        last[(size_t) t] = n;
    }
    for (int t = 0; t < threads; ++t)
        EXPECT_TRUE (last[(size_t) t] == -1 || last[(size_t) t] == lines - 1) << "thread " << t;
    EXPECT_LE (file.getSize(), LOG_SIZE_LIMIT + 100);
}

TEST (Log, ExactlyAtTheLimitKeepsAppending)
{
    auto home = redirectHome();
    auto file = home.log;
    writeLog ("first");
    {
        juce::FileOutputStream out (file);
        out.setPosition (file.getSize());
        while (out.getPosition() < LOG_SIZE_LIMIT)
            out.writeByte ('x');
    }
    writeLog ("next");
    EXPECT_EQ (file.getSize(), LOG_SIZE_LIMIT + 6);
}

TEST (Log, SurvivesLibraryUnloadWithAllItsLines)
{
    auto home = redirectHome();
    auto file = home.log;

    // The host builds the store, logs, and ends: the static destructors run as at unload.
    ASSERT_TRUE (runLogHost());

    const auto lines = logLines (file);
    EXPECT_TRUE (containsInOrder (lines, { "SI CREATED", "before unload", "SI_DESTRUCTOR" }));

    // Once logging has ended nothing restarts it or wipes the file.
    endLog();
    writeLog ("after the end");
    EXPECT_TRUE (file.loadFileAsString().contains ("SI_DESTRUCTOR"));
    EXPECT_FALSE (file.loadFileAsString().contains ("after the end"));
}

TEST (Log, UnknownDocumentsFolderMeansNoFile)
{
    redirectHome (false, false);
    unsetenv ("HOME");
    EXPECT_EQ (getLogFile(), juce::File());
    writeLog ("nothing");
    SUCCEED();
}
