// Snapshots: the chooser, the encoding and the safe write of TSNAPSHOT. Message thread.
#include "editor/snapshot.h"

#include "engine/default_files.h"
#include "engine/store_records.h"
#include "widgets/modal_dialog.h"

juce::String snapshotFileName (juce::Time now)
{
    return "Trelvik " + now.formatted ("%y-%m-%d %Hh %Mm %Ss") + ".png";
}

juce::MemoryBlock encodeSnapshot (const juce::Image& image, const juce::File& file)
{
    auto* format = juce::ImageFileFormat::findImageFormatForFileExtension (file);
    if (format == nullptr || ! image.isValid())
        return {};

    juce::MemoryOutputStream encoded;
    if (! format->writeImageToStream (image, encoded))
        return {};
    return encoded.getMemoryBlock();
}

TSAVE_RESULT writeSnapshot (const juce::Image& image, const juce::File& file)
{
    const auto encoded = encodeSnapshot (image, file);

    // Nothing encoded writes nothing, and a failed or short write (a full disk) keeps the
    // old file and says so.
    TSAVE_RESULT result;
    result.ok = encoded.getSize() > 0 && writeWholeFile (file, encoded.getData(), encoded.getSize());
    if (result.ok)
    {
        result.title = "Snapshot created successfully";
        result.text = "Image saved to: \r\n" + file.getFullPathName();
    }
    else
    {
        result.title = "Saving failed: ";
        result.text = "Check write permissions:  \r\n" + file.getFullPathName();
    }
    return result;
}

juce::File TSNAPSHOT::startFile (juce::Time now) const
{
    return folder.getChildFile (snapshotFileName (now));
}

TSAVE_RESULT TSNAPSHOT::saveTo (const juce::File& file, const juce::Image& picture)
{
    folder = file.getParentDirectory();
    return writeSnapshot (picture, file);
}

TSAVE_RESULT TSNAPSHOT::saveTo (const juce::File& file)
{
    return saveTo (file, image);
}

void TSNAPSHOT::save (juce::Component* editor, std::unique_ptr<juce::FileChooser>& chooser)
{
    // The host may close the editor while the chooser is open. The snapshot lives in the store,
    // and every editor keeps taking clicks meanwhile: the picture is the one shown now.
    juce::Component::SafePointer<juce::Component> safe (editor);
    const juce::Image shown = image;
    chooser = std::make_unique<juce::FileChooser> ("Write .png to file:", startFile (juce::Time::getCurrentTime()), "*.png");
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;
    chooser->launchAsync (flags, [this, safe, shown] (const juce::FileChooser& c)
    {
        const auto file = c.getResult();
        if (safe == nullptr || file == juce::File())
            return;
        showSaveResult (saveTo (file, shown), safe.getComponent());
    });
}
