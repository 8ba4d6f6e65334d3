/*
 * Counts down the armed failures: ShouldFail and ShouldFailBoardFunction use up one pass or one
 * failure per query, so a service should ask once per call.
 */
#include "machine/failure_plan.h"

namespace machine {
namespace {

bool Trip(FailureSwitch& sw) {
  if (sw.passes > 0) {
    --sw.passes;
    return false;
  }
  if (sw.failures == 0) return false;
  // kEveryCall is not counted down, so that switch goes on failing; {1, 2} gives pass, fail, fail,
  // then passes again.
  if (sw.failures != kEveryCall) --sw.failures;
  return true;
}

}  // namespace

void FailAfter(FailurePlan& plan, Service service, uint32_t passes, uint32_t count) {
  plan.services[static_cast<size_t>(service)] = {passes, count};
}

void FailBoardFunctionAfter(FailurePlan& plan, uint16_t function, uint32_t passes, uint32_t count) {
  plan.boardFunctions[function] = {passes, count};
}

bool ShouldFail(FailurePlan& plan, Service service) { return Trip(plan.services[static_cast<size_t>(service)]); }

bool ShouldFailBoardFunction(FailurePlan& plan, uint16_t function) {
  const auto found = plan.boardFunctions.find(function);
  return found != plan.boardFunctions.end() && Trip(found->second);
}

}  // namespace machine
