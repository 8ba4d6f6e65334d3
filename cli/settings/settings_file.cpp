/*
 * Passes on what the hosted system layer reports about system.ini: a file that cannot be used, or
 * a write that failed.
 */
#include "cli/settings/settings_file.h"

#include "driver/config/settings.h"
#include "media/common/tool_error.h"
#include "platform/hosted/hosted_system.h"

void NoteUnusableSettingsFile(std::ostream& err) {
  const std::string problem = hosted::ProfileFileProblem(kSystemIni);
  if (!problem.empty()) err << "vavirave: " << problem << ": the driver uses its default settings\n";
}

void ForgetSettingsWrites() { hosted::TakeProfileWriteFailure(); }

void CheckSettingsStored(const std::string& command, const std::string& settings) {
  // Fetching the failure also clears it; ForgetSettingsWrites relies on this when it drops the
  // result.
  const std::string failure = hosted::TakeProfileWriteFailure();
  if (!failure.empty())
    throw ToolError(settings,
                    command + ": the settings cannot be written (" + failure + "); the choice holds only for this run");
}
