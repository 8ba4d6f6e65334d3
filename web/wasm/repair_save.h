// The page's save of the repaired file: what `vavirave repair` writes for
// the same file, byte for byte (session/repair_plan.h), without decoding a
// frame. An unfinished save leaves no file.
#pragma once

#include <cstddef>
#include <string>

#include "media/avi/avi_writer.h"
#include "session/other_streams.h"
#include "session/repair_plan.h"
#include "web/wasm/opened_file.h"
#include "web/wasm/page_save.h"

class RepairSave : public PageSave {
 public:
  // Throws ToolError when repair would refuse the file (no frame to write).
  RepairSave(const OpenedFile& file, const std::string& path);

  bool Step(size_t count) override;
  size_t Done() const override { return copy_.Done(); }
  // What the repaired file lacks (DescribeLoss), once it is complete.
  const std::string& Problem() const override { return problem_; }

 private:
  const AviInput& input_;
  OtherStreams others_;
  RepairPlan plan_;
  AviWriter writer_;
  RepairWriter copy_;
  std::string problem_;
};
