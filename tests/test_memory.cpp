// Resident memory of a process holding one instance: the ~260 MB trace area and the
// analysers' largest buffers stay untouched until written, so a fresh store costs little.
#include <gtest/gtest.h>

#include "engine/processor.h"
#include "tests/fixture.h"
#include "tests/store_guard.h"

#include <fstream>
#include <string>

namespace
{
    long residentKiB()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::stol (line.substr (6));
        return -1;
    }
}

TEST (ProcessorMemory, OneInstanceBeforeAudioStaysSmall)
{
   #if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory counts in the resident size";
   #endif
    if (rerunInOwnProcess())
        return;
    auto home = redirectHome (false, false);
    TrelvikAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const long kib = residentKiB();
    std::printf ("resident memory with one instance, before audio: %.1f MB\n", kib / 1024.0);
    ASSERT_GT (kib, 0);
    EXPECT_LT (kib, 100 * 1024);
}
