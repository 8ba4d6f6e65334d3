/*
 * Plans the repair once at construction, copies by that plan in steps, then finishes the file and
 * describes what was lost.
 */
#include "web/wasm/repair_save.h"

RepairSave::RepairSave(const OpenedFile& file, const std::string& path)
    : input_(file.Input()),
      others_(input_),
      plan_(PlanRepair(input_, others_)),
      writer_(path, plan_.settings),
      copy_(input_, others_, writer_) {}

bool RepairSave::Step(size_t count) {
  if (!copy_.Step(count)) return false;
  writer_.Finish();
  problem_ = DescribeLoss(plan_.counts);
  return true;
}
