// The pictures encode takes: the frames of an uncompressed AVI file, one BMP
// or PNG picture, the pictures of a folder, or those a %d pattern names.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/avi/avi_reader.h"
#include "media/image/bitmap.h"
#include "media/image/dib_layout.h"
#include "session/frame_rate.h"

class AviInput;

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual size_t Count() const = 0;
  // The input's own frame rate: an AVI file has one, pictures have none.
  virtual std::optional<FrameRate> Rate() const = 0;
  // Frame `index` into `picture`, whose storage is kept when the shape stays
  // the same; safe to call from several threads at once. Throws ToolError
  // naming the file.
  virtual void Read(size_t index, Bitmap& picture) const = 0;
  // The shape frame 0 declares, from its header: the driver is asked about
  // it, and the output's size reckoned from it, before any picture is made.
  virtual PictureShape FirstShape() const = 0;
  // The file frame `index` comes from, for messages.
  virtual std::string FileOf(size_t index) const = 0;
  // Every file read, so that no output overwrites one.
  virtual std::vector<std::string> Files() const = 0;
  // Damage that kept frames out, for an error once the output is written;
  // empty when there is none.
  virtual std::string DamageSummary() const { return ""; }
  // The AVI file the frames come from, whose other streams go with them;
  // null for pictures.
  virtual const AviInput* Avi() const { return nullptr; }
  // Whether a picture read so far had alpha (composed over the background).
  virtual bool Translucent() const { return false; }
};

struct PictureOptions {
  Rgb background;          // under pixels with alpha
  bool allowGaps = false;  // numbered pictures may skip numbers
  AviReadOptions avi;      // for an AVI input
};

// Pictures already in memory, `count` frames that go round them: generated
// clips for the demo and the tests, kept apart from what making them costs.
class PictureList final : public FrameSource {
 public:
  PictureList(std::vector<Bitmap> pictures, size_t count, FrameRate rate);
  size_t Count() const override { return count_; }
  std::optional<FrameRate> Rate() const override { return rate_; }
  void Read(size_t index, Bitmap& picture) const override { picture = pictures_[index % pictures_.size()]; }
  PictureShape FirstShape() const override { return ShapeOf(pictures_.front()); }
  std::string FileOf(size_t index) const override { return "picture " + std::to_string(index % pictures_.size()); }
  std::vector<std::string> Files() const override { return {}; }

 private:
  std::vector<Bitmap> pictures_;
  size_t count_;
  FrameRate rate_;
};

// `input` is an AVI, BMP or PNG file, a folder of BMP and PNG files (taken
// in the order of their names, numbers by value), or a name with %d that
// counts from 0 or 1; a number missing between the first and the last is an
// error unless `options.allowGaps`. Throws ToolError.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& input, const PictureOptions& options = {});

// "frame2.bmp" before "frame10.bmp": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b);
