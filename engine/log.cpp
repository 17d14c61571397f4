// The diagnostic log. The decision whether to log is taken once per process; once
// logging has ended (library unload) nothing but restartLog can restart it and wipe the file.
#include "engine/log.h"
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

    void append (const juce::String& text)
    {
        std::lock_guard<std::mutex> lock (logger_lock);
        if (file_logger != nullptr)
            file_logger->logMessage (text);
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
                std::lock_guard<std::mutex> lock (logger_lock);
                file_logger = std::make_unique<juce::FileLogger> (file, juce::String(), 0);
                file.deleteFile();  // every process starts with an empty log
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

    auto file = getLogFile();
    if (file.getSize() > LOG_SIZE_LIMIT)
    {
        file.replaceWithText ("cleared", false, false, "\r\n");
        append ("\r\n");
        append (LOG_STARS);
    }
    append (text);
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
