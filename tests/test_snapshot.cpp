// Snapshots: the file name, the capture at the editor's size, PNG and JPEG by extension,
// refusals that leave the old file as it was, one image after two saves, and the folder
// the next save starts in.
#include "editor/snapshot.h"
#include "engine/default_files.h"
#include "tests/editor_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// Makes a dark grey RGB picture with an orange block, 64 × 32 by default, so a saved file has a
// known width to check.
juce::Image testPicture (int w = 64, int h = 32)
{
    // The last argument clears the image before it is drawn on.
    juce::Image image (juce::Image::RGB, w, h, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::darkgrey);
    g.setColour (juce::Colours::orange);
    g.fillRect (4, 4, w / 2, h / 2);
    return image;
}

juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock block;
    // The load's result is not checked: a file that cannot be read gives an empty block, which
    // then fails the comparisons it is used in.
    f.loadFileAsData (block);
    return block;
}

// Makes a folder under the redirected home; one that already exists is used as it is.
juce::File freshFolder (const TTEST_HOME& home, const char* name)
{
    auto folder = home.home.getChildFile (name);
    folder.createDirectory();
    return folder;
}
}

TEST (Snapshot, NamePatternAndFirstFolderIsDocuments)
{
    const auto home = redirectHome();
    struct Case { juce::Time when; const char* name; };
    // juce::Time counts months from 0, so month 10 prints as 11 and month 0 as 01; the year keeps
    // two digits and milliseconds are dropped, as 23:59:59.999 shows.
    const Case cases[] = {
        { juce::Time (2023, 10, 30, 14, 5, 9, 0, true), "Trelvik 23-11-30 14h 05m 09s.png" },
        { juce::Time (2026, 0, 1, 0, 0, 0, 0, true), "Trelvik 26-01-01 00h 00m 00s.png" },
        { juce::Time (2009, 11, 31, 23, 59, 59, 999, true), "Trelvik 09-12-31 23h 59m 59s.png" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (snapshotFileName (c.when), c.name);

    auto& snapshot = getSoundStore()->snapshot;
    // Before any save the snapshot's folder is documents, and startFile puts the timestamped name
    // there.
    EXPECT_EQ (snapshot.folder, home.documents);
    EXPECT_EQ (snapshot.startFile (cases[0].when), home.documents.getChildFile (cases[0].name));
}

TEST (Snapshot, CapturedEditorSavesAsPngOfItsSize)
{
    const auto home = redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    auto& snapshot = processor.store->snapshot;

    // A left press on the snapshot icon captures the editor and marks the picture as shown.
    editor.mouseDown (pointerEvent (editor, editor.snapshot_icon.getCentre()));
    ASSERT_EQ (snapshot.pending, 1);
    ASSERT_TRUE (snapshot.image.isValid());

    const auto file = home.documents.getChildFile (snapshotFileName (juce::Time::getCurrentTime()));
    const auto result = snapshot.saveTo (file);
    EXPECT_TRUE (result.ok);
    EXPECT_EQ (result.title, "Snapshot created successfully");
    // The message carries the full path after a CR LF pair.
    EXPECT_EQ (result.text, "Image saved to: \r\n" + file.getFullPathName());
    EXPECT_EQ (snapshot.pending, 1);   // the picture stays shown

    const auto saved = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (saved.getWidth(), editor.getWidth());
    EXPECT_EQ (saved.getHeight(), editor.getHeight());
    const auto bytes = bytesOf (file);
    ASSERT_GE (bytes.getSize(), 8u);
    // The file starts with the eight-byte PNG signature.
    EXPECT_EQ (std::memcmp (bytes.getData(), "\x89PNG\r\n\x1a\n", 8), 0);
}

TEST (Snapshot, JpegByExtension)
{
    const auto home = redirectHome();
    auto& snapshot = getSoundStore()->snapshot;
    snapshot.image = testPicture();
    // Extensions match without regard to case: ".jpg" and ".JPEG" both give JPEG.
    for (const char* name : { "shot.jpg", "shot.JPEG" })
    {
        const auto file = home.documents.getChildFile (name);
        ASSERT_TRUE (snapshot.saveTo (file).ok) << name;
        const auto bytes = bytesOf (file);
        ASSERT_GE (bytes.getSize(), 2u);
        // A JPEG file starts with the marker bytes 0xFF 0xD8.
        EXPECT_EQ ((uint8_t) bytes[0], 0xFF);
        EXPECT_EQ ((uint8_t) bytes[1], 0xD8);
        EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 64);
    }
}

TEST (Snapshot, RefusalsKeepTheOldFile)
{
    const auto home = redirectHome();
    auto& snapshot = getSoundStore()->snapshot;
    snapshot.image = testPicture();
    const auto folder = freshFolder (home, "shots");
    const juce::String old ("the old file");

    // A parent that is a file, a target that is a folder, formats that cannot write.
    const auto plainFile = folder.getChildFile ("not a folder");
    ASSERT_TRUE (plainFile.replaceWithText (old));
    const auto folderTarget = folder.getChildFile ("taken.png");
    ASSERT_TRUE (folderTarget.createDirectory());

    struct Case { const char* name; juce::File target; juce::File keeps; };
    // Each case names the target to save and the file whose old contents must survive; the folder
    // target has none, as its check is that it stays a directory.
    const Case cases[] = {
        { "gif", folder.getChildFile ("shot.gif"), folder.getChildFile ("shot.gif") },
        { "unknown extension", folder.getChildFile ("shot.bmp"), folder.getChildFile ("shot.bmp") },
        { "no extension", folder.getChildFile ("shot"), folder.getChildFile ("shot") },
        { "parent is a file", plainFile.getChildFile ("shot.png"), plainFile },
        { "target is a folder", folderTarget, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Fills each kept file with the old text, except the parent that is a file, written above,
        // and the folder case.
        if (c.keeps != juce::File() && c.keeps != plainFile)
            ASSERT_TRUE (c.keeps.replaceWithText (old));
        const auto result = snapshot.saveTo (c.target);
        EXPECT_FALSE (result.ok);
        EXPECT_EQ (result.title, "Saving failed: ");
        // Every refusal gives the same title and text, with two spaces before the CR LF and the
        // full target path.
        EXPECT_EQ (result.text, "Check write permissions:  \r\n" + c.target.getFullPathName());
        if (c.keeps != juce::File())
            EXPECT_EQ (c.keeps.loadFileAsString(), old);
    }
    EXPECT_TRUE (folderTarget.isDirectory());

    // A folder the user may not write to (as root every folder is writable: skipped).
    if (::geteuid() != 0)
    {
        const auto locked = freshFolder (home, "locked");
        const auto target = locked.getChildFile ("shot.png");
        ASSERT_TRUE (target.replaceWithText (old));
        // A read-only folder refuses the save and the old file keeps its contents; the attribute
        // is cleared right after.
        locked.setReadOnly (true);
        EXPECT_FALSE (snapshot.saveTo (target).ok);
        locked.setReadOnly (false);
        EXPECT_EQ (target.loadFileAsString(), old);
    }

    // No picture at all is a refusal too, never an empty file.
    snapshot.image = {};
    // An empty image is refused as well, and the old file is left untouched.
    const auto target = folder.getChildFile ("empty.png");
    ASSERT_TRUE (target.replaceWithText (old));
    EXPECT_FALSE (snapshot.saveTo (target).ok);
    EXPECT_EQ (target.loadFileAsString(), old);

    // Nothing left behind by any attempt: no temporary files beside the targets.
    juce::StringArray left;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        left.add (f.getFileName());
    // Sorted case-sensitively for a fixed order; the listing must be exactly the six names made
    // here, so no refused attempt left a file of its own.
    left.sort (false);
    EXPECT_EQ (left, juce::StringArray ({ "empty.png", "not a folder", "shot", "shot.bmp", "shot.gif", "taken.png" }));
}

TEST (Snapshot, TwoSavesToOneNameLeaveOneImage)
{
    const auto home = redirectHome();
    auto& snapshot = getSoundStore()->snapshot;
    const auto folder = freshFolder (home, "twice");
    const auto file = folder.getChildFile ("same.png");

    snapshot.image = testPicture (200, 100);
    ASSERT_TRUE (snapshot.saveTo (file).ok);
    snapshot.image = testPicture (40, 20);
    ASSERT_TRUE (snapshot.saveTo (file).ok);

    // The second save replaced the first: the file holds exactly the encoding of the 40 × 20
    // picture, and the folder still has a single entry.
    EXPECT_EQ (bytesOf (file), encodeSnapshot (snapshot.image, file));
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getWidth(), 40);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (Snapshot, NextSaveStartsInTheLastFolder)
{
    const auto home = redirectHome();
    auto& snapshot = getSoundStore()->snapshot;
    snapshot.image = testPicture();
    const auto other = freshFolder (home, "elsewhere");
    const auto when = juce::Time (2024, 1, 3, 4, 5, 6, 0, true);

    ASSERT_TRUE (snapshot.saveTo (other.getChildFile ("a.png")).ok);
    // juce::Time month 1 is February, hence 24-02-03; the next start file sits in the folder of
    // the last save.
    EXPECT_EQ (snapshot.startFile (when), other.getChildFile ("Trelvik 24-02-03 04h 05m 06s.png"));

    // A refused save was still the user's choice of folder.
    const auto third = freshFolder (home, "third");
    // The refused .gif save still moves the start folder to third.
    EXPECT_FALSE (snapshot.saveTo (third.getChildFile ("a.gif")).ok);
    EXPECT_EQ (snapshot.startFile (when).getParentDirectory(), third);
}

TEST (Snapshot, IconCapturesRightClickTogglesAndOtherPressesHide)
{
    redirectHome();
    TrelvikAudioProcessor processor;
    TrelvikAudioProcessorEditor editor (processor);
    auto& snapshot = processor.store->snapshot;
    const auto icon = editor.snapshot_icon.getCentre();
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    editor.mouseDown (pointerEvent (editor, icon, right));   // nothing captured yet
    EXPECT_EQ (snapshot.pending, 0);
    // A left press captures the editor at its full size and shows it.
    editor.mouseDown (pointerEvent (editor, icon));
    EXPECT_EQ (snapshot.pending, 1);
    EXPECT_EQ (snapshot.image.getBounds(), editor.getLocalBounds());
    // Once a picture exists, each right press on the icon toggles whether it is shown.
    editor.mouseDown (pointerEvent (editor, icon, right));
    EXPECT_EQ (snapshot.pending, 0);
    editor.mouseDown (pointerEvent (editor, icon, right));
    EXPECT_EQ (snapshot.pending, 1);
    editor.mouseDown (pointerEvent (editor, { 300, 100 }));  // below the hint line: hides
    EXPECT_EQ (snapshot.pending, 0);
    // Hiding keeps the captured image.
    EXPECT_TRUE (snapshot.image.isValid());
}

TEST (SnapshotTakesImage, TheFileHoldsThePictureShownAtTheClickNotACaptureMadeWhileTheChooserIsOpen)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs an X display";
    const auto home = redirectHome();
    TrelvikAudioProcessor first, second;
    TrelvikAudioProcessorEditor a (first), b (second);
    // A different size lets b's capture be told apart from a's.
    b.setSize (700, 300);
    auto& snapshot = first.store->snapshot;
    const auto file = freshFolder (home, "shots").getChildFile ("first.png");

    a.mouseDown (pointerEvent (a, a.snapshot_icon.getCentre()));
    ASSERT_EQ (snapshot.image.getBounds(), a.getLocalBounds());

    // Every editor keeps taking clicks while the chooser is open: another one captures.
    answerModalLater (1, [&b, file] (juce::Component& chooser)
    {
        // While the chooser is open, b's capture replaces the image held in first's store; only
        // then is the file named.
        b.mouseDown (pointerEvent (b, b.snapshot_icon.getCentre()));
        nameFileIn (chooser, file);
    });
    a.mouseDown (pointerEvent (a, { 300, 5 }));   // the hint line: save
    EXPECT_TRUE (runMessageLoopUntil ([&file] { return file.existsAsFile(); }, 5000));

    // The store ends up with b's picture, while the file must have a's size, the picture shown
    // when the save was clicked.
    EXPECT_EQ (snapshot.image.getBounds(), b.getLocalBounds());
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (file).getBounds(), a.getLocalBounds());

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();   // the result box
    EXPECT_TRUE (runUntilNoModal());
}
