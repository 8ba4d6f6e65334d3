// What the tool tells about the driver's system.ini: when the file is there
// but cannot be used (not a regular file, too large, unreadable), and when a
// dialog's OK could not store the choice in it.
#pragma once

#include <ostream>
#include <string>

// One line on `err` when the driver will find system.ini unusable and run
// on its default settings; nothing otherwise.
void NoteUnusableSettingsFile(std::ostream& err);

// Forgets earlier failed writes, so that CheckSettingsStored sees only the
// dialog's own.
void ForgetSettingsWrites();

// Throws ToolError naming `settings` when a write since ForgetSettingsWrites
// failed: the driver keeps the choice in memory and does not say so itself.
void CheckSettingsStored(const std::string& command, const std::string& settings);
