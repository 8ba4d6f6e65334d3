// Several inputs of one command (`vavirave repair *.avi -o fixed/`): each
// gets an output of its own, named from -o; the run goes on past a file
// that fails, each file has its line (the command's report, or its error),
// and a summary ends the run. The files are worked one after another, each
// with the command's workers, so the batch keeps the memory budget of one.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"

// The name in -o that stands for an input's name without its folder and
// extension: "out/%n.y4m".
constexpr std::string_view kInputNameField = "%n";

// Whether -o names an output for each input: a folder (a name ending in
// '/') or a name with %n.
bool NamesOutputPerInput(const std::string& output);

// The output of `input` for such an -o: %n replaced, or in the folder the
// input's file name with `extension` (".avi") in place of its own.
std::string OutputOfInput(const std::string& output, const std::string& input, std::string_view extension);

// The outputs of the inputs for -o `output` ("" keeps each input's own
// extension in a folder). With one input and a plain -o, that name; several
// inputs need a folder (one that exists, or a name ending in '/') or %n, and
// two inputs may not share an output.
// Makes a folder named with a final '/'. Throws UsageError or ToolError.
std::vector<std::string> BatchOutputs(const std::vector<std::string>& inputs, const std::string& output,
                                      std::string_view extension);

// Runs `one(i)` for every input i. With one input its error ends the run as
// it would alone; with several, an error is printed as that file's line and
// the next file goes on, `streams.batchPlace` says "file 2 of 5" for the
// progress line, and the end is a summary: "3 files done" (unless `quiet`),
// or a ToolError naming the files that failed.
void RunBatch(const std::vector<std::string>& inputs, ToolStreams& streams, bool quiet,
              const std::function<void(size_t)>& one);
