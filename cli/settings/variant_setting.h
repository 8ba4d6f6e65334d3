// The compression variant is the driver's own setting, key "Compression" of
// section "VAVIRAVE.DRV" in system.ini, read when the driver loads. To use
// another variant for one run, the tool hands the driver a private Windows
// directory holding a copy of the user's system.ini with that key changed:
// the user's file is only read, never written.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_line/command_line.h"
#include "codec/zyuv_formats.h"

class VariantForThisRun {
 public:
  // Every driver loaded while this lives reads `variant`. Throws ToolError
  // when the private directory cannot be made.
  explicit VariantForThisRun(FormatVariant variant);
  // Removes the private directory and gives the driver the user's back.
  ~VariantForThisRun();
  VariantForThisRun(const VariantForThisRun&) = delete;
  VariantForThisRun& operator=(const VariantForThisRun&) = delete;

  // The user's system.ini, which stays as it was.
  const std::string& UserSettingsFile() const { return userSettingsFile_; }

 private:
  void RestoreUserDirectory();

  std::string userDirectory_;
  std::string userSettingsFile_;
  std::string privateDirectory_;
};

// The system.ini the driver reads in the current Windows directory (found
// without regard to case, as the system finds it).
std::string DriverSettingsFile();

// --variant truncated|packed|compressed, if given; throws UsageError for
// any other name.
std::optional<FormatVariant> VariantOption(const CommandLine& line);

// The --variant of a command line put in force for this run, saying so on
// `err` unless `quiet`; null without --variant. Throws UsageError.
std::unique_ptr<VariantForThisRun> ApplyVariantOption(const CommandLine& line, std::ostream& err, bool quiet);
