/*
 * Parses a script the first time its text is seen, lays out its version block at the same time,
 * and answers later requests from the stored record. VersionInfoFromScript goes through the same
 * store and hands back a copy of the bytes.
 */
#include "platform/hosted/module_resources.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/hosted/version_info_layout.h"

namespace {

std::mutex mutex;
// Keyed by the text, not its address: a test may build scripts in storage
// that is later reused for another.
std::map<std::string, std::unique_ptr<const ModuleResources>, std::less<>> parsedScripts;

}  // namespace

const ModuleResources* ResourcesOfScript(const char* resourceScript) {
  if (resourceScript == nullptr) return nullptr;
  const std::string_view text(resourceScript);
  // Held through the parse, so two threads asking for the same new text cannot both parse it.
  std::lock_guard lock(mutex);
  const auto found = parsedScripts.find(text);
  if (found != parsedScripts.end()) return found->second.get();
  auto resources = std::make_unique<ModuleResources>();
  resources->parsed = ParseResourceScript(text);
  if (resources->parsed.script && resources->parsed.script->version)
    resources->versionInfo = VersionInfoLayout(*resources->parsed.script->version);
  // Taken before the move empties `resources`; the record itself stays where it is when the map
  // grows.
  const ModuleResources* kept = resources.get();
  parsedScripts.emplace(std::string(text), std::move(resources));
  return kept;
}

std::vector<uint8_t> VersionInfoFromScript(const char* resourceScript) {
  const ModuleResources* resources = ResourcesOfScript(resourceScript);
  return resources == nullptr ? std::vector<uint8_t>() : resources->versionInfo;
}
