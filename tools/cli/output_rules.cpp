#include "cli/output_rules.h"

#include <filesystem>
#include <system_error>

#include "common/file_io.h"
#include "common/tool_error.h"

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  if (std::filesystem::equivalent(a, b, error)) return true;
  return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error) && !error;
}

}  // namespace

void CheckOutput(const std::string& output, const std::vector<std::string>& inputs, bool force) {
  for (const std::string& input : inputs) {
    if (SameFile(output, input)) throw ToolError(output, "is also an input; an input is never overwritten");
  }
  std::error_code error;
  if (std::filesystem::exists(output, error) && !force) {
    throw ToolError(output, "exists already; --force replaces it");
  }
  // The check above only tells the user early: another program may still
  // make the file before this run ends, and the commit must not replace it.
  ExpectNewOutput(output, !force);
}
