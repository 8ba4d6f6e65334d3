// What the tool may write: never over one of its inputs, and over an
// existing file only when the user said --force.
#pragma once

#include <string>
#include <vector>

// Throws ToolError naming `output` when writing it would break either rule.
// Without `force` the output's commit will not replace a file that appears
// at its name during the run either.
void CheckOutput(const std::string& output, const std::vector<std::string>& inputs, bool force);
