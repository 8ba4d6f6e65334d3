// The module's resource script (vavirave.rc), embedded as text at build
// time for the hosted system's loader.
#pragma once

extern const char kVaviraveResourceScript[];
