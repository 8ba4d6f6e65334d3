// Which routines a frame loop runs: the plain ones, which state each format
// readably, or their vector twins, which write the same bytes faster. The
// choice is made once per process from what the processor offers.
#pragma once

// The twins are AVX2 code for x86, 64-bit and 32-bit alike. The Windows
// builds assemble every aligned vector move as an unaligned one (see
// cmake/), as their stacks are not kept 32-byte aligned for the twins'
// spills and arrays.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define VAVIRAVE_AVX2_TWINS 1
#define VAVIRAVE_AVX2 __attribute__((target("avx2,bmi2")))
#endif

// WebAssembly built with 128-bit SIMD (-msimd128): the decoders' twins in
// its lanes. Every engine that loads such a module runs them.
#if defined(__wasm_simd128__)
#define VAVIRAVE_WASM_TWINS 1
#endif

// The processor runs the AVX2 twins (false where none are built).
bool ProcessorHasAvx2();

// VAVIRAVE_PLAIN set in the environment (to anything but "" or "0") forces the plain
// routines everywhere, so that they can be checked on any machine.
bool PlainPathsForced();

// The one choice for every table of routines: the twins unless there are
// none (null) or the plain routines are forced.
template <class Routines>
const Routines& ChooseRoutines(const Routines& plain, const Routines* twins) {
  return PlainPathsForced() || twins == nullptr ? plain : *twins;
}
