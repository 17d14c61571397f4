// The default preset and skin files: their paths, the loaders with their size rules and
// log lines, and the savers with their message boxes.
#include "engine/default_files.h"
#include "engine/data_manager.h"
#include "engine/log.h"
#include "engine/sound_store.h"
#include "platform/platform.h"

#include <algorithm>

namespace
{
    const char* const LINE_BREAK = "\r\n";
    const char* const NEW_INSTANCES_TEXT = "New instances will automatically load that file.";

    juce::File fileInTrelvikFolder (const char* name)
    {
        const auto folder = platform::trelvikFolder();
        return folder == juce::File() ? juce::File() : folder.getChildFile (name);
    }

    TSAVE_RESULT failure (const juce::File& file, const juce::String& reason = "check write permissions")
    {
        return { false, "error", "could not write to:" + juce::String (LINE_BREAK) + file.getFullPathName()
                                     + LINE_BREAK + reason };
    }

    // Reads a default file whole when its size is one of the accepted ones, logging why
    // not otherwise (what: "skin" or "preset"). The size is checked first, so a large
    // file of another kind is never loaded into memory.
    bool readDefaultFile (const juce::File& file, std::initializer_list<size_t> sizes,
                          const juce::String& what, juce::MemoryBlock& data)
    {
        if (file == juce::File() || ! file.existsAsFile())
        {
            writeLog ("no dft " + what + " file");
            return false;
        }

        const auto size = file.getSize();
        if (std::find (sizes.begin(), sizes.end(), (size_t) size) == sizes.end())
        {
            writeLog ("dft " + what + " file ignored: " + juce::String (size) + " bytes is no " + what + " size");
            return false;
        }

        // The file may change between the size check and the read: judge what was read.
        if (! file.loadFileAsData (data) || (juce::int64) data.getSize() != size)
        {
            writeLog ("errors in dft " + what + " file datas");
            return false;
        }
        return true;
    }
}

juce::File getDefaultPresetFile()  { return fileInTrelvikFolder ("default.preset"); }
juce::File getDefaultSkinFile()    { return fileInTrelvikFolder ("default.skin"); }

//==============================================================================
void DATA_MANAGER::loadDefaultSkin()
{
    juce::MemoryBlock data;
    if (! readDefaultFile (getDefaultSkinFile(), { SKIN_IMAGE_SIZE, LEGACY_SKIN_IMAGE_SIZE, LEGACY_SKIN_SHORT_IMAGE_SIZE },
                           "skin", data))
        return;

    // The current layout is taken as it is (no migration), only brought into range. Audio
    // blocks read the stroke colours (the spectrogram tint): they skip while it changes.
    {
        THANDOVER_REBUILD loading (store->record_access);
        if (copySkinImage (data.getData(), data.getSize(), store->skin_main, store->skin_legacy) == TSKIN_IMAGE_KIND::legacy)
            upgradeSkin (store->skin_legacy.version);
    }

    writeLog ("loaded dft skin file ok");
    skin_loaded.raise();
}

void DATA_MANAGER::loadDefaultPreset()
{
    juce::MemoryBlock data;
    if (! readDefaultFile (getDefaultPresetFile(), { (size_t) PRESET_SIZE, (size_t) PRESET_LEGACY_SIZE }, "preset", data))
        return;

    // A 664-byte block covers only the start of the block.
    receivePreset (data.getData(), data.getSize());

    // The default preset never moves an instance to another position.
    preset.view.instance_index = (uint8_t) (instance_index & 0xFF);
    applyPreset (true);
}

//==============================================================================
bool writeWholeFile (const juce::File& file, const void* data, size_t size)
{
    // A folder in the file's place is not ours to replace.
    if (file == juce::File() || data == nullptr || size == 0 || file.isDirectory())
        return false;

    // The framework's replaceWithData moves its temporary file over the target even when
    // the write fell short (a full disk): check what arrived before replacing anything.
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk() || ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temporary.getFile().getSize() != (juce::int64) size)
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

TSAVE_RESULT writeDefaultFile (const juce::File& file, const void* data, size_t size, const juce::String& successLead)
{
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return failure (file);

    if (! writeWholeFile (file, data, size))
        return failure (file);

    return { true, "Success", successLead + LINE_BREAK + file.getFullPathName() + LINE_BREAK + NEW_INSTANCES_TEXT };
}

TSAVE_RESULT storeDefaultSkin (DATA_MANAGER& record)
{
    auto& skin = record.store->skin_main;
    skin.version = VERSION_NUMBER;
    return writeDefaultFile (getDefaultSkinFile(), &skin, sizeof (skin), "Default skin file saved to: ");
}

TSAVE_RESULT storeDefaultPreset (DATA_MANAGER& record)
{
    const auto file = getDefaultPresetFile();

    // Without a position there is no block of this instance worth storing.
    if (! record.hasPosition())
        return failure (file, "this instance holds no position: nothing to store");

    record.packPreset (true);
    return writeDefaultFile (file, &record.preset, sizeof (record.preset), "Default preset file saved to: ");
}

TSAVE_RESULT DATA_MANAGER::saveDefaultSkin()
{
    return storeDefaultSkin (*this);
}

TSAVE_RESULT DATA_MANAGER::saveDefaultPreset()
{
    return storeDefaultPreset (*this);
}
