// The diagnostic log. The decision whether to log is taken once per process; once
// logging has ended (library unload) nothing but restartLog can restart it and wipe the file.
#include "engine/log.h"
#include "engine/default_files.h"
#include "platform/platform.h"

#include <atomic>
#include <mutex>

const char* const LOG_STARS = "***************************************";
const char* const VERSION_TEXT = "1.3.10";
const char* const RELEASE_DATE_TEXT = "Nov 30 2023";

namespace
{
    std::mutex decision_lock;
    std::atomic<bool> log_decided { false };
    std::atomic<bool> logging_on { false };
    std::atomic<bool> log_ended { false };
    std::mutex logger_lock;
    std::unique_ptr<juce::FileLogger> file_logger;

    juce::String cut (const juce::String& text, int length)  { return text.substring (0, length); }

    juce::String hostLine()
    {
        return cut (platform::computerName() + " | ", 50)
             + cut (platform::operatingSystemName() + " | ", 50)
             + cut ("x64 | ", 20)
             + cut (platform::hostProgramName(), 100);
    }

    // Empties log.txt where it stands and starts it with `first`. No new file and no rename:
    // a folder that refuses new files (or deletions) still gets its log emptied. The caller
    // holds logger_lock, so no line lands between the cut and `first`.
    // The framework's stream records a write that fails, not one cut short (a full disk, a
    // file size limit): what reached the file is measured. Cut short, the file is emptied
    // again, so that it never holds part of `first`, and false is returned.
    bool emptyInPlace (const juce::File& file, const juce::String& first)
    {
        juce::FileOutputStream out (file);
        if (! out.openedOk() || ! out.setPosition (0) || out.truncate().failed())
            return false;
        out << first;
        out.flush();
        if (out.getStatus().wasOk() && file.getSize() == (juce::int64) first.getNumBytesAsUTF8())
            return true;
        if (out.setPosition (0))
            out.truncate();
        return false;
    }

    // A log.txt that cannot be opened for writing, or that could not take `first` whole, is
    // replaced instead, as a folder that takes new files allows; the next lines then reach
    // the new file. The replacement is whole or not at all (writeWholeFile). Where it fails
    // too, a log.txt that could not be opened stays as it was, and one that opened but could
    // not take `first` (a full disk) is left empty: its old lines are already gone, and the
    // next lines start it again. Either way it never holds part of a line of the clear.
    // false when neither worked.
    bool startAfresh (const juce::File& file, const juce::String& first)
    {
        if (emptyInPlace (file, first))
            return true;
        return first.isEmpty() ? file.deleteFile()
                               : writeWholeFile (file, first.toRawUTF8(), first.getNumBytesAsUTF8());
    }
}

juce::File getLogFile()
{
    auto folder = platform::trelvikFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("log.txt");
}

void initLog()
{
    if (log_decided.load())
        return;

    // A line on another thread waits here until the decision is taken, as the first one does.
    bool start = false;
    {
        std::lock_guard<std::mutex> decision (decision_lock);
        if (log_decided.load())
            return;

        auto file = getLogFile();
        if (file != juce::File() && file.existsAsFile() && ! log_ended.load())
        {
            {
                // Every process starts with an empty log. The logger's own welcome lines go
                // with the rest: the header below is this log's.
                std::lock_guard<std::mutex> lock (logger_lock);
                file_logger = std::make_unique<juce::FileLogger> (file, juce::String(), -1);
                startAfresh (file, {});
            }
            logging_on.store (true);
            start = true;
        }
        log_decided.store (true);
    }

    if (! start)
        return;

    writeLog (LOG_STARS);
    writeLog ("LOG started on " + juce::Time::getCurrentTime().toString (true, true));
    writeLog (LOG_STARS);
    writeLog (juce::String ("Build: ") + VERSION_TEXT + " | Released: " + RELEASE_DATE_TEXT);
    writeLog (hostLine());
    writeLog (LOG_STARS);
}

void writeLog (const juce::String& text)
{
    initLog();
    if (! logging_on.load() || log_ended.load())
        return;

    // The size check, the clear and the line under one lock: a line from another thread
    // lands wholly before a clear (and goes with it) or after it, never into a file that
    // is being cut.
    std::lock_guard<std::mutex> lock (logger_lock);
    if (file_logger == nullptr)
        return;
    const auto file = file_logger->getLogFile();
    if (file.getSize() > LOG_SIZE_LIMIT && startAfresh (file, "cleared"))
    {
        file_logger->logMessage ("\r\n");
        file_logger->logMessage (LOG_STARS);
    }
    file_logger->logMessage (text);
}

void endLog()
{
    log_ended.store (true);
    logging_on.store (false);
    std::lock_guard<std::mutex> lock (logger_lock);
    file_logger.reset();
}

void restartLog()
{
    std::lock_guard<std::mutex> decision (decision_lock);
    std::lock_guard<std::mutex> lock (logger_lock);
    file_logger.reset();
    logging_on.store (false);
    log_ended.store (false);
    log_decided.store (false);
}
