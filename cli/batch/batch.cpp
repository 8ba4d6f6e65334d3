/*
 * Works out one output name for each input, then runs a command's work over the inputs in order.
 * BatchOutputs comes first and refuses an unclear -o or two inputs with the same output before any
 * file is worked. The names it returns are in input order, so the index RunBatch passes to `one`
 * also picks the output. RunBatch turns a failure in one of several files into a printed line and
 * throws a single error for all of them at the end.
 */
#include "cli/batch/batch.h"

#include <filesystem>
#include <map>
#include <new>
#include <system_error>

#include "media/common/counted.h"
#include "media/common/tool_error.h"

namespace {

// The error_code overload makes a missing or unreadable path answer false instead of throwing.
bool IsFolder(const std::string& output) {
  std::error_code error;
  return std::filesystem::is_directory(output, error);
}

}  // namespace

bool NamesOutputPerInput(const std::string& output) {
  return output.ends_with('/') || output.find(kInputNameField) != std::string::npos;
}

std::string OutputOfInput(const std::string& output, const std::string& input, std::string_view extension) {
  // A folder of pictures ("frames/") is named by its last part.
  std::filesystem::path name = std::filesystem::path(input).filename();
  // "in/frames/" has an empty filename, so its parent path "in/frames" supplies "frames".
  if (name.empty()) name = std::filesystem::path(input).parent_path().filename();
  if (output.find(kInputNameField) != std::string::npos) {
    std::string named = output;
    const std::string stem = name.stem().string();
    // The search resumes after the inserted stem, so an input called "a%n.avi" is not expanded
    // again and the loop ends.
    for (size_t at = named.find(kInputNameField); at != std::string::npos;
         at = named.find(kInputNameField, at + stem.size())) {
      named.replace(at, kInputNameField.size(), stem);
    }
    return named;
  }
  std::filesystem::path file = name;
  if (!extension.empty()) file.replace_extension(extension);
  return (std::filesystem::path(output) / file).string();
}

std::vector<std::string> BatchOutputs(const std::vector<std::string>& inputs, const std::string& output,
                                      std::string_view extension) {
  // One input takes -o as its name, as the output rules judge it (a folder
  // there is refused); several take an existing folder as one for all.
  if (inputs.size() == 1 && !NamesOutputPerInput(output)) return {output};
  if (!NamesOutputPerInput(output) && !IsFolder(output)) {
    throw UsageError("-o names one file; for several inputs it is a folder ('" + output + "/') or a name with %n");
  }
  std::vector<std::string> outputs;
  std::map<std::string, std::string> inputOf;
  for (const std::string& input : inputs) {
    outputs.push_back(OutputOfInput(output, input, extension));
    // emplace keeps the first entry, so `found` still holds the earlier input: a/x.avi and b/x.avi
    // with -o out/ both give out/x.avi.
    const auto [found, added] = inputOf.emplace(outputs.back(), input);
    if (!added) {
      throw UsageError("'" + found->second + "' and '" + input + "' would both write '" + outputs.back() + "'");
    }
  }
  // Made only once the names are known to differ, so a refused command leaves no new folder
  // behind.
  if (output.ends_with('/')) {
    std::error_code error;
    std::filesystem::create_directories(output, error);
    if (error) throw ToolError(output, "cannot make the folder: " + error.message());
  }
  return outputs;
}

void RunBatch(const std::vector<std::string>& inputs, ToolStreams& streams, bool quiet,
              const std::function<void(size_t)>& one) {
  if (inputs.size() == 1) {
    one(0);
    return;
  }
  std::vector<std::string> failed;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // Set before the work starts, because the command copies it into its progress line.
    streams.batchPlace = "file " + std::to_string(i + 1) + " of " + std::to_string(inputs.size()) + ", ";
    try {
      one(i);
    } catch (const ToolError& error) {
      streams.err << "vavirave: " << error.what() << "\n";
      failed.push_back(inputs[i]);
    } catch (const std::bad_alloc&) {
      streams.err << "vavirave: " << inputs[i] << ": out of memory\n";
      failed.push_back(inputs[i]);
    }
  }
  streams.batchPlace.clear();
  if (failed.empty()) {
    if (!quiet) streams.out << Counted(inputs.size(), "file") << " done\n";
    return;
  }
  std::string names;
  for (const std::string& name : failed) names += (names.empty() ? "" : ", ") + name;
  // Thrown only after the last file, so the run still ends as an error although the other files
  // were worked.
  throw ToolError(std::to_string(failed.size()) + " of " + std::to_string(inputs.size()) + " files with errors", names);
}
