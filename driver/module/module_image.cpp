#include "driver/module/module_image.h"

#include "driver/state/driver_globals.h"
#include "driver/module/driver_proc.h"
#include "driver/resources/vavirave_resources.h"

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
