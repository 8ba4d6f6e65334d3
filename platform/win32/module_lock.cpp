/*
 * Serialises driver calls with one recursive critical section, and counts each thread's depth in
 * `held` so that a modal loop gives up exactly what its own thread took.
 */
#include "platform/win32/module_lock.h"

#include "platform/win32/win32_api.h"

namespace {

struct Lock {
  CRITICAL_SECTION section;
  Lock() { InitializeCriticalSection(&section); }
  ~Lock() { DeleteCriticalSection(&section); }
};

Lock lock;
// How often this thread holds the lock.
thread_local int held = 0;

void Take() {
  EnterCriticalSection(&lock.section);
  ++held;
}

void Give() {
  --held;
  LeaveCriticalSection(&lock.section);
}

}  // namespace

ModuleCall::ModuleCall() { Take(); }
ModuleCall::~ModuleCall() { Give(); }

// The depth is saved before the loop counts `held` down to zero.
ModalLoop::ModalLoop() : released_(held) {
  while (held > 0) Give();
}

ModalLoop::~ModalLoop() {
  for (int i = 0; i < released_; ++i) Take();
}
