// Saves under a full disk: a file-size limit stops every write past a few hundred bytes,
// as a full disk would, while each save the user can start runs through the function its
// chooser or button calls. The file that was there keeps every byte, and what the user is
// shown says the save failed. Lifted again, the same save writes the new file.
#include "editor/snapshot.h"
#include "editor/toolbar/wav_bounce.h"
#include "engine/default_files.h"
#include "views/color_selector.h"
#include "tests/toolbar_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace
{
// What the user is shown after a save: a message box's title and text, or for the saves
// that answer in the console, its last line as the text.
struct TSHOWN
{
    bool ok = false;
    juce::String title;
    juce::String text;
};

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

// A picture that no encoder squeezes into a few hundred bytes.
juce::Image noisyPicture()
{
    juce::Image image (juce::Image::RGB, 64, 64, true);
    juce::Random random (7);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xFF000000u));
    return image;
}
}

class FailedSaveKeepsFile : public ::testing::Test
{
protected:
    static constexpr rlim_t LIMIT = 1024;   // bytes: less than any file these saves make

    void SetUp() override
    {
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved_limit), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ (::sigaction (SIGXFSZ, &ignore, &saved_action), 0);
    }

    // Whatever the case did, the process gets its limit and its signal disposition back.
    void TearDown() override
    {
        ::setrlimit (RLIMIT_FSIZE, &saved_limit);
        ::sigaction (SIGXFSZ, &saved_action, nullptr);
    }

    // Runs a save with writes stopped past LIMIT bytes (a write there fails with EFBIG).
    TSHOWN underFullDisk (const std::function<TSHOWN()>& save)
    {
        auto limited = saved_limit;
        limited.rlim_cur = LIMIT;
        EXPECT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
        const auto shown = save();
        ::setrlimit (RLIMIT_FSIZE, &saved_limit);
        return shown;
    }

    struct rlimit saved_limit {};
    struct sigaction saved_action {};
};

TEST_F (FailedSaveKeepsFile, TheOldBytesStayAndTheFailureIsShown)
{
    TTOOLBAR_FIXTURE f;
    auto& s = f.store();
    auto& record = f.record();
    COLOR_SELECTOR skin_panel;
    skin_panel.record = &record;

    // A stereo bounce of 1000 samples: 8000 bytes of data.
    s.channel_mode = 2;
    s.view.visible_start = 0;
    s.view.visible_end = 1000;
    const auto take = takeBounce (s);
    const auto picture = noisyPicture();

    const auto folder = f.home.documents.getChildFile ("saves");
    ASSERT_TRUE (folder.createDirectory());
    const auto lastLine = [&f] { return f.lines.empty() ? juce::String() : f.lines.back().text; };
    const juce::String failedDefault = "could not write to:\r\n";

    struct Case
    {
        const char* name;
        juce::File file;
        std::function<TSHOWN()> save;
        juce::String title;   // what a failure shows
        juce::String text;
    };
    const auto png = folder.getChildFile ("shot.png");
    const auto wav = folder.getChildFile ("take.wav");
    const auto skin = folder.getChildFile ("mine.skin");
    const Case cases[] = {
        { "snapshot", png,
          [&] { const auto r = s.snapshot.saveTo (png, picture); return TSHOWN { r.ok, r.title, r.text }; },
          "Saving failed: ", "Check write permissions:  \r\n" + png.getFullPathName() },
        { "bounce", wav,
          [&] { const bool ok = writeBounce (s, record, take, wav); return TSHOWN { ok, {}, lastLine() }; },
          {}, "Bounce failed: " + wav.getFullPathName() + " (write failed, the file is as it was)" },
        { "skin", skin,
          [&] { skin_panel.saveSkinTo (skin); return TSHOWN { lastLine().isEmpty(), {}, lastLine() }; },
          {}, "could not write to: " + skin.getFullPathName() + " - check write permissions" },
        { "default skin", getDefaultSkinFile(),
          [&] { const auto r = record.saveDefaultSkin(); return TSHOWN { r.ok, r.title, r.text }; },
          "error", failedDefault + getDefaultSkinFile().getFullPathName() + "\r\ncheck write permissions" },
        { "default preset", getDefaultPresetFile(),
          [&] { const auto r = record.saveDefaultPreset(); return TSHOWN { r.ok, r.title, r.text }; },
          "error", failedDefault + getDefaultPresetFile().getFullPathName() + "\r\ncheck write permissions" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock old (600);
        for (size_t i = 0; i < old.getSize(); ++i)
            old[i] = (char) (i * 7 + 1);
        ASSERT_TRUE (c.file.replaceWithData (old.getData(), old.getSize()));
        const auto around = c.file.getParentDirectory();
        const int files = around.getNumberOfChildFiles (juce::File::findFilesAndDirectories);
        const auto bounce_path = record.last_bounce_path;
        f.lines.clear();

        const auto shown = underFullDisk (c.save);
        EXPECT_FALSE (shown.ok);
        EXPECT_EQ (shown.title, c.title);
        EXPECT_EQ (shown.text, c.text);
        EXPECT_TRUE (bytesOf (c.file) == old) << "the file now holds " << c.file.getSize() << " bytes";
        EXPECT_EQ (around.getNumberOfChildFiles (juce::File::findFilesAndDirectories), files);   // no temporary left
        EXPECT_EQ (record.last_bounce_path, bounce_path);

        // With room again the same save replaces the file with more than the limit held.
        f.lines.clear();
        EXPECT_TRUE (c.save().ok);
        EXPECT_GT (c.file.getSize(), (juce::int64) LIMIT);
        EXPECT_FALSE (bytesOf (c.file) == old);
    }
}
