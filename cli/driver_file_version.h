// The version of the driver's file, as a program reads it from the file's
// version resource: the one the driver's own dialogs show.
#pragma once

#include <string>

// "3.0.2.0"; throws ToolError when the driver cannot be loaded or has no
// version resource.
std::string DriverFileVersion();
