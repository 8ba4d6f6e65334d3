// Which routines a frame loop runs: the plain ones, which state each format
// readably, or their vector twins, which write the same bytes faster. The
// choice is made once per process from what the processor offers.
#pragma once

// The twins are x86-64 AVX2 code. Windows builds leave them out: their
// x86-64 toolchain does not keep the stack aligned for 32-byte spills.
#if defined(__x86_64__) && !defined(_WIN32) && (defined(__GNUC__) || defined(__clang__))
#define VAVIRAVE_AVX2_TWINS 1
#define VAVIRAVE_AVX2 __attribute__((target("avx2,bmi2")))
#endif

// The processor runs the AVX2 twins (false where none are built).
bool ProcessorHasAvx2();

// VAVIRAVE_PLAIN set in the environment (to anything but "" or "0") forces the plain
// routines everywhere, so that they can be checked on any machine.
bool PlainPathsForced();
