#include "module_image.h"

#include "driver_globals.h"
#include "driver_proc.h"
#include "resources/vavirave_resources.h"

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
