// The module's version, read once at load for the dialogs' version line.
#pragma once

void GetDriverVersion();

constexpr int kVersionLineBytes = 80;
// "Version a.b.c.d" from the file version, into a buffer of kVersionLineBytes.
void FormatVersionLine(char* buffer);
