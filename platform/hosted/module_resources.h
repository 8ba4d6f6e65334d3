// A module's resources as the system maps them: its resource script parsed
// once per process, however often the module is loaded, a dialog shown or
// the version asked for.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/hosted/resource_script.h"

struct ModuleResources {
  ResourceScriptResult parsed;       // the script, or why it has a fault
  std::vector<uint8_t> versionInfo;  // the VERSIONINFO layout; empty without one
};

// Null for a script that is null. Safe from several threads; the records
// stay for the life of the process.
const ModuleResources* ResourcesOfScript(const char* resourceScript);

// The layout of a resource script's VERSIONINFO; empty when the script is
// missing, faulty, or has none.
std::vector<uint8_t> VersionInfoFromScript(const char* resourceScript);
