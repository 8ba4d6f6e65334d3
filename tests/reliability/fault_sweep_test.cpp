// Every call of each kind that can fail fails in turn, over a whole session:
// each time the run reports the documented error or does without as
// documented, holds nothing afterwards, misuses nothing of the PC, and the
// next run in the same load does everything the clean one did.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "driver/resources/vavirave_version.h"
#include "tests/reliability/fault_kinds.h"

namespace reliability {
namespace {

std::string Show(const StepOutcome& o) {
  return o.step + ": " + std::to_string(o.result) + " [" + o.detail + "]" +
         (o.screen.empty() ? "" : " screen " + o.screen);
}

// What differs from the clean run without being documented.
std::string Undocumented(const RunRecord& clean, const RunRecord& faulted, const Documented& documented) {
  // Steps are paired by position, so the records must be equally long. A refused open still
  // records its steps with kOpenRefused, which keeps the lengths equal.
  if (clean.size() != faulted.size()) return "the run took other steps";
  std::string problems;
  for (size_t i = 0; i < clean.size(); ++i) {
    // The predicate is asked only about steps that differ, so one that returns false for
    // everything demands a run identical to the clean one.
    if (faulted[i] != clean[i] && !documented(clean[i], faulted[i]))
      problems += "\n  " + Show(faulted[i]) + "\n    clean " + Show(clean[i]);
  }
  return problems;
}

// Only the machine's live counts have an allowance; global blocks, misuses and foreign port
// accesses must be zero. The number printed is the whole count, not the excess: 2 selectors held
// with 1 allowed reads "2 selectors".
std::string Leaks(const char* when, const Holdings& held, const machine::LiveCounts& mayStay) {
  std::ostringstream out;
  const machine::LiveCounts& m = held.machine;
  if (held.globalBlocks != 0) out << " " << held.globalBlocks << " global blocks";
  if (held.machineFaults != 0) out << " " << held.machineFaults << " misuses of the PC";
  if (held.foreignPorts != 0) out << " " << held.foreignPorts << " accesses to other devices' ports";
  if (m.selectors > mayStay.selectors) out << " " << m.selectors << " selectors";
  if (m.brushes > mayStay.brushes) out << " " << m.brushes << " brushes";
  if (m.deviceContexts > mayStay.deviceContexts) out << " " << m.deviceContexts << " device contexts";
  if (m.boardHandles > mayStay.boardHandles) out << " " << m.boardHandles << " board handles";
  return out.str().empty() ? "" : std::string("\n  held ") + when + ":" + out.str();
}

// Calls counted in the first run of the counting session, and how many of them could fail without
// a problem being found.
struct Tally {
  uint64_t calls = 0, survived = 0;
};

// One session with n = 0 counts the calls, then one session per call makes that call fail: 3 calls
// take 4 sessions. Counting and failing both end with the first run, because RunSession disarms
// before the next one.
Tally Sweep(WholeRun& run, const Session& clean, const FaultKind& kind) {
  Tally tally;
  const Session counted = run.RunSession(
      {[&](machine::Machine& m) { kind.arm(m, 0); }, [&](machine::Machine& m) { tally.calls = kind.callsSoFar(m); }});
  // Counting must not change the run, or the positions it yields would not fit the sessions below.
  EXPECT_EQ(Undocumented(clean.first, counted.first, [](auto&, auto&) { return false; }), "")
      << kind.name << ": counting";
  for (uint64_t n = 1; n <= tally.calls; ++n) {
    uint64_t calls = 0;
    const Session s = run.RunSession(
        {[&](machine::Machine& m) { kind.arm(m, n); }, [&](machine::Machine& m) { calls = kind.callsSoFar(m); }});
    std::string problems;
    // A run that ended before its n-th call met no fault, and matching the clean run would then
    // prove nothing.
    if (calls < n) problems += "\n  the fault did not strike";
    problems += Undocumented(clean.first, s.first, kind.firstRun);
    // The fault is disarmed by now, so only what outlives the first run may differ here, such as a
    // version left at 0 since the load.
    const std::string next = Undocumented(clean.next, s.next, kind.nextRun);
    if (!next.empty()) problems += "\n  next run:" + next;
    problems += Leaks("after the run", s.afterFirst, kind.mayStayHeld);
    problems += Leaks("after the next run", s.afterNext, kind.mayStayHeld);
    problems += Leaks("after the unload", s.afterUnload, kind.mayStayHeld);
    EXPECT_EQ(problems, "") << kind.name << " " << n << " of " << tally.calls << " failing";
    if (problems.empty()) ++tally.survived;
  }
  return tally;
}

// Sweeps each kind over sessions on a PC as described; prints one row per
// kind: calls in a clean run, faults injected, faults survived.
void SweepAll(const std::vector<FaultKind>& kinds, const machine::MachineDescription& pc = {}) {
  // Each session gets a new machine and a rewritten settings file, so one clean session can serve
  // as the reference for all kinds.
  WholeRun run(pc);
  const Session clean = run.RunSession();
  for (const FaultKind& kind : kinds) {
    const Tally tally = Sweep(run, clean, kind);
    // With no calls the loop in Sweep has no iterations and would pass without testing anything.
    EXPECT_GT(tally.calls, 0u) << kind.name << " never called";
    std::printf("[ sweep    ] %-36s %3llu injected, %3llu survived\n", kind.name.c_str(),
                static_cast<unsigned long long>(tally.calls), static_cast<unsigned long long>(tally.survived));
  }
}

// The sweeps only compare with a clean session, so an error present in both would go unnoticed;
// the clean results are therefore checked here against fixed values.
TEST(FaultSweep, ACleanSessionSucceedsThroughoutAndHoldsNothing) {
  WholeRun run;
  const Session clean = run.RunSession();
  // The record is empty when the module did not load, and front() below needs an element.
  ASSERT_FALSE(clean.first.empty());
  for (const StepOutcome& step : clean.first) {
    const LRESULT success = step.step.starts_with("playback")    ? DRVCNF_OK
                            : step.step.starts_with("configure") ? IDOK
                                                                 : ICERR_OK;
    EXPECT_EQ(step.result, success) << Show(step);
    // A clean draw without words would look the same as the outcome FramesNotUploaded accepts.
    if (step.step.starts_with("draw")) {
      EXPECT_NE(step.detail, "words 0") << Show(step);
    }
    if (step.step.starts_with("compress") || step.step.starts_with("decompress")) {
      EXPECT_TRUE(step.detail.ends_with(", tails untouched")) << Show(step);
    }
  }
  // The closing comma makes the version match in full, not just as the beginning of a longer one.
  const std::string firstDetail = std::string("dialog 300 Version ") + kVaviraveVersion + ",";
  EXPECT_EQ(clean.first.front().detail.substr(0, firstDetail.size()), firstDetail);
  // Sweep judges the run after a fault by the clean next run, which must itself repeat the first.
  EXPECT_EQ(clean.next, clean.first);
  EXPECT_EQ(clean.afterFirst, Holdings{});
  EXPECT_EQ(clean.afterNext, Holdings{});
  EXPECT_EQ(clean.afterUnload, Holdings{});
}

TEST(FaultSweep, MemoryAllocations) { SweepAll(MemoryFaults()); }

TEST(FaultSweep, FrameBufferWindowAboveOneMegabyte) { SweepAll(MappedWindowFaults()); }

TEST(FaultSweep, FrameBufferWindowBelowOneMegabyte) {
  machine::MachineDescription pc;
  // 0xD0000 lies below 0x100000, the 1 MB limit, so the window is reached through a real-mode
  // segment.
  pc.board.memoryAddress = 0xD0000;
  SweepAll(SegmentWindowFaults(), pc);
}

TEST(FaultSweep, DisplayObjects) { SweepAll(DisplayFaults()); }

TEST(FaultSweep, BoardDriverCalls) { SweepAll(BoardFaults()); }

TEST(FaultSweep, SettingsWrites) { SweepAll(SettingsFaults()); }

// These kinds report one call when counting, so each gets a single fault session, with the board
// hung for the whole first run.
TEST(FaultSweep, HungBoard) { SweepAll(HungBoardFaults()); }

}  // namespace
}  // namespace reliability
