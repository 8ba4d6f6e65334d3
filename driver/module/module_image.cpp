/*
 * Gathers the module's names, resources and heap size with its data initialiser, entry, exit and
 * message procedures in one constant record.
 */
#include "driver/module/module_image.h"

#include "driver/module/driver_proc.h"
#include "driver/resources/vavirave_resources.h"
#include "driver/state/driver_globals.h"

const ModuleImage kVaviraveModule = {
    "VAVIRAVE",
    "VAVIRAVE.DRV",
    "VIDC.ZYUV:vavirave zyuv Video Codec",
    kVaviraveResourceScript,
    kLocalHeapBytes,
    InitialiseDriverData,
    ModuleEntry,
    WEP,
    DRIVERPROC,
};
