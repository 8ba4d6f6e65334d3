// A save the page's worker runs in steps of a few frames, reporting
// progress and taking a cancel between them (file_saves.h, repair_save.h).
#pragma once

#include <cstddef>
#include <string>

class PageSave {
 public:
  virtual ~PageSave() = default;

  // Writes up to `count` more frames; true once the file is complete.
  virtual bool Step(size_t count) = 0;
  virtual size_t Done() const = 0;
  // After the last step, what the saved file lacks or what went wrong, as
  // the tool says it; empty when nothing did.
  virtual const std::string& Problem() const = 0;
};
