// The diagnostic log: off unless Documents/Trelvik/log.txt exists when the process
// writes its first line; then emptied, given a header, and appended to with CR LF lines.
// Past LOG_SIZE_LIMIT bytes the next line first empties it where it stands (no new file,
// so a folder that refuses new files still keeps the log small) and restarts it with "cleared";
// a log.txt that cannot be opened, or takes "cleared" only in part, is replaced instead.
// Any thread except audio threads.
#pragma once

#include <juce_core/juce_core.h>

constexpr juce::int64 LOG_SIZE_LIMIT = 10240;

// Appends one line when logging is on; does nothing otherwise (and after endLog).
void writeLog (const juce::String& text);

// Decides once per process whether logging is on, and writes the header when it is.
void initLog();

// Documents/Trelvik/log.txt, or an empty File when the Documents folder is unknown.
juce::File getLogFile();

// Ends logging for the rest of the process (the store's destructor calls it at unload).
void endLog();

// Forgets the decision and the end, so the next line decides afresh as in a new process.
// For test programs that run many cases in one process; a plug-in never calls it.
void restartLog();

// The fixed texts of the log.
extern const char* const LOG_STARS;          // 39 asterisks
extern const char* const VERSION_TEXT;       // "1.3.10"
extern const char* const RELEASE_DATE_TEXT;  // "Nov 30 2023"
