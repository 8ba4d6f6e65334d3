#include "codec/vector_paths.h"

#include <cstdlib>
#include <cstring>

bool ProcessorHasAvx2() {
#ifdef VAVIRAVE_AVX2_TWINS
  // The check may run before the runtime's own start-up code has filled in
  // what it reads (in a DLL's start-up, say).
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  }();
  return has;
#else
  return false;
#endif
}

bool PlainPathsForced() {
  static const bool forced = [] {
    const char* value = std::getenv("VAVIRAVE_PLAIN");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  }();
  return forced;
}
