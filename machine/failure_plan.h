// Failures that tests inject: the next call of a service, or the n-th, or
// every one from some point, fails the way the real service reports failure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>

namespace machine {

enum class Service : uint8_t {
  DpmiSegmentToDescriptor,  // 0x0002: carry set, error 0x8011
  DpmiSetSegmentLimit,      // 0x0008: carry set, error 0x8025
  DpmiMapPhysicalAddress,   // 0x0800: carry set, error 0x8012
  AllocSelector,            // returns 0
  SetSelectorBase,          // returns 0
  FreeSelector,             // returns the selector
  GetDC,                    // returns 0
  CreateSolidBrush,         // returns 0
  kCount,
};

constexpr uint32_t kEveryCall = std::numeric_limits<uint32_t>::max();

// Lets `passes` calls through, then fails `failures` calls.
struct FailureSwitch {
  uint32_t passes = 0;
  uint32_t failures = 0;
};

struct FailurePlan {
  std::array<FailureSwitch, static_cast<size_t>(Service::kCount)> services{};
  std::map<uint16_t, FailureSwitch> boardFunctions;  // by function code
};

// Fail `count` calls after letting `passes` through (FailAfter(plan, s, 0) is
// "fail the next call").
void FailAfter(FailurePlan& plan, Service service, uint32_t passes, uint32_t count = 1);
void FailBoardFunctionAfter(FailurePlan& plan, uint16_t function, uint32_t passes, uint32_t count = 1);

// Called by each service as it runs: true when this call is to fail.
bool ShouldFail(FailurePlan& plan, Service service);
bool ShouldFailBoardFunction(FailurePlan& plan, uint16_t function);

}  // namespace machine
