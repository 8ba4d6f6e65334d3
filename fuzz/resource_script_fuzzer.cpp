// The resource-script reader: any text either gives the script or is refused
// with a line number and a reason; it never crashes or loops.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/hosted/resource_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ResourceScriptResult result = ParseResourceScript(text);
  if (!result.script && (result.error.empty() || result.errorLine < 0)) {
    std::fprintf(stderr, "a refusal without a reason\n");
    std::abort();
  }
  if (result.script)
    for (const DialogTemplate& dialog : result.script->dialogs) (void)FindDialog(*result.script, dialog.id);
  return 0;
}
