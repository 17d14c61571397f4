// Construction of the per-instance record. Host thread (inside the processor's constructor).
#include "engine/data_manager.h"
#include "engine/sound_store.h"
#include "engine/log.h"

DATA_MANAGER::DATA_MANAGER()
    : store (getSoundStore())
{
    writeLog (LOG_STARS);
    writeLog ("DATA manager CREATED");

    writeLog ("checking dft skin file..");
    loadDefaultSkin();
    writeLog ("DATA manager CREATED OK");

    dirty_region.dirty.ensureStorageAllocated (40);
}
