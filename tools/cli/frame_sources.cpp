/*
 * Opens whatever encode is given as a numbered run of bitmaps: a folder, a numbered file pattern,
 * a single picture or an uncompressed AVI file. OpenFrameSource decides which it is and hands back
 * a FrameSource. Picture lists are put together up front but each file is read only when its frame
 * is asked for. An AVI file has its format checked once on opening, and its frames are then read
 * one by one into the caller's bitmap as bottom-up rows.
 */
#include "cli/frame_sources.h"
#include "common/counted.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "cli/avi_input.h"
#include "cli/file_pattern.h"
#include "common/file_io.h"
#include "common/tool_error.h"
#include "image/picture_files.h"

namespace {

// Signed and 64-bit, so that it can also bound negative heights as -kMaxSide.
constexpr int64_t kMaxSide = 65535;

bool IsPictureName(const std::filesystem::path& path) {
  return HasExtension(path.string(), ".bmp") || HasExtension(path.string(), ".png");
}

// Judges by the first four bytes, not by the name. A path that is no regular file or cannot be
// opened counts as "not RIFF", which leaves the caller to treat it as a picture.
bool IsRiffFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char magic[4] = {};
  const bool riff = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "RIFF", 4) == 0;
  std::fclose(file);
  return riff;
}

// One file per frame. Pictures carry no frame rate, so Rate is empty.
class PictureFiles final : public FrameSource {
 public:
  explicit PictureFiles(std::vector<std::string> files) : files_(std::move(files)) {}
  size_t Count() const override { return files_.size(); }
  std::optional<FrameRate> Rate() const override { return std::nullopt; }
  void Read(size_t index, Bitmap& picture) const override { picture = ReadPicture(files_.at(index)); }
  std::string FileOf(size_t index) const override { return files_.at(index); }
  std::vector<std::string> Files() const override { return files_; }

 private:
  std::vector<std::string> files_;
};

// The constructor refuses formats and sizes that Read does not handle, so Read checks only the
// length of each chunk.
class AviFrames final : public FrameSource {
 public:
  explicit AviFrames(const std::string& path);
  size_t Count() const override { return avi_.FrameCount(); }
  std::optional<FrameRate> Rate() const override { return avi_.Rate(); }
  void Read(size_t index, Bitmap& picture) const override;
  std::string FileOf(size_t) const override { return avi_.Path(); }
  std::vector<std::string> Files() const override { return {avi_.Path()}; }
  std::string DamageSummary() const override { return avi_.DamageSummary(); }

 private:
  AviInput avi_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  bool topDown_ = false;
  std::vector<uint8_t> colourTable_;
};

AviFrames::AviFrames(const std::string& path) : avi_(path) {
  const BitmapInfoHeader& f = avi_.Format();
  // Widened to 64 bits, so that negating the lowest 32-bit height cannot overflow.
  const int64_t height = f.biHeight;
  if (f.biCompression != kBiRgb || (f.biBitCount != 8 && f.biBitCount != 16 && f.biBitCount != 24)) {
    throw ToolError(path, "video stream is '" + FourCCText(f.biCompression) + "' " + std::to_string(f.biBitCount) +
                              "-bit; encode takes uncompressed (BI_RGB) 8, 16 or 24-bit AVI files");
  }
  if (f.biWidth < 1 || f.biWidth > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide) {
    throw ToolError(path, "frame size " + std::to_string(f.biWidth) + "x" + std::to_string(height) +
                              " is out of range (1 to 65535)");
  }
  // Problems found while reading the file explain an empty stream better than "no frames" does, so
  // they are reported first.
  if (avi_.FrameCount() == 0) {
    throw ToolError(path, avi_.Contents().problems.empty() ? "video stream has no frames" : avi_.DamageSummary());
  }
  width_ = static_cast<uint16_t>(f.biWidth);
  height_ = static_cast<uint16_t>(height < 0 ? -height : height);
  // A negative DIB height means the rows are stored top-down; the size itself is kept positive in
  // height_.
  topDown_ = height < 0;
  if (f.biBitCount == 8) {
    // Padded with zeros to the full table, as a file may store fewer entries; a longer table is
    // cut to fit.
    colourTable_.assign(kColourTableBytes, 0);
    const std::vector<uint8_t>& table = avi_.Contents().videoFormat.colourTable;
    std::copy_n(table.begin(), std::min(table.size(), kColourTableBytes), colourTable_.begin());
  }
}

// Fills `picture`, keeping its buffers when size and depth already match, so a caller that passes
// the same bitmap again saves the allocation.
void AviFrames::Read(size_t index, Bitmap& picture) const {
  const uint16_t bitCount = avi_.Format().biBitCount;
  if (picture.width != width_ || picture.height != height_ || picture.bitCount != bitCount) {
    picture = MakeBitmap(width_, height_, bitCount);
  }
  const AviFrameChunk* chunk = avi_.PictureOf(index);
  if (chunk == nullptr) {
    // Dropped before any frame had data: black.
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
    // Pixel value 0 in an 8-bit picture is an index, so the table must be zero as well for the
    // frame to be black.
    std::fill(picture.colourTable.begin(), picture.colourTable.end(), 0);
    return;
  }
  const uint64_t needed = picture.pixels.size();
  if (chunk->size < needed) {
    throw DamagedFrame(avi_.Path(), "frame " + std::to_string(index) + " at offset " + std::to_string(chunk->offset) +
                                        " holds " + Counted(chunk->size, "byte") + ", fewer than the " +
                                        std::to_string(needed) + " bytes of a " + std::to_string(width_) + "x" +
                                        std::to_string(height_) + " " + std::to_string(bitCount) + "-bit frame");
  }
  avi_.Read(*chunk, picture.pixels);
  // Set for every frame with data, because a black frame before it may have zeroed the table of
  // this reused bitmap.
  picture.colourTable = colourTable_;
  if (topDown_) {
    const uint64_t stride = DibRowBytes(width_, bitCount);
    // Swaps rows from both ends towards the middle: with 5 rows, 0 and 4, then 1 and 3, and row 2
    // stays. One row gives top = bottom = 0 and no swap.
    for (uint64_t top = 0, bottom = height_ - 1u; top < bottom; ++top, --bottom) {
      std::swap_ranges(picture.pixels.begin() + static_cast<ptrdiff_t>(top * stride),
                       picture.pixels.begin() + static_cast<ptrdiff_t>((top + 1) * stride),
                       picture.pixels.begin() + static_cast<ptrdiff_t>(bottom * stride));
    }
  }
}

// Takes the pictures directly in the folder, not those in subfolders. If the folder cannot be
// opened the iterator starts at its end, so the loop is skipped and the error thrown below.
std::vector<std::string> FolderPictures(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_regular_file(error) && IsPictureName(entry.path())) files.push_back(entry.path().string());
  }
  if (error) throw ToolError(folder, "cannot read the folder: " + error.message());
  if (files.empty()) throw ToolError(folder, "folder holds no .bmp or .png files");
  // Directory order is unspecified, and this order becomes the frame order: "f2.bmp" has to come
  // before "f10.bmp".
  std::sort(files.begin(), files.end(), NaturalLess);
  return files;
}

// Counts from 0 if that file exists, otherwise from 1, and stops at the first gap: files 1, 2 and
// 4 give two frames.
std::vector<std::string> PatternPictures(const std::string& input, const FilePattern& pattern) {
  std::error_code error;
  size_t number = std::filesystem::exists(PatternFileName(pattern, 0), error) ? 0 : 1;
  std::vector<std::string> files;
  for (;; ++number) {
    const std::string name = PatternFileName(pattern, number);
    if (!std::filesystem::exists(name, error)) break;
    files.push_back(name);
  }
  if (files.empty()) throw ToolError(input, "no file of this pattern, counting from 0 or 1");
  return files;
}

}  // namespace

PictureList::PictureList(std::vector<Bitmap> pictures, size_t count, FrameRate rate)
    : pictures_(std::move(pictures)), count_(count), rate_(rate) {
  // Tests the member, because the parameter has already been moved from.
  if (pictures_.empty()) throw std::invalid_argument("PictureList: no pictures");
}

// Walks both names together, comparing digit runs by value and other characters one by one.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      // Compare by value: leading zeros aside, the longer run is larger.
      size_t startA = i, startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      // Compared as text, not converted, so a run of digits of any length cannot overflow. Of
      // "007" only "7" is left, and "000" keeps one "0".
      const std::string_view runA(a.data() + startA, endA - startA);
      const std::string_view runB(b.data() + startB, endB - startB);
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (runA != runB) return runA < runB;
      // The runs may differ in length, as "01" and "1" do, so i and j move on separately from
      // here.
      i = endA, j = endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  // At least one name is used up here, and the one with less left comes first: "a" before "a1".
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal by value ("01" and "1"): any fixed order
}

// The order of the tests matters. A pattern is tried only when no file has that very name, so an
// existing file whose name looks like a pattern opens as itself. Anything that is not RIFF becomes
// a list of one picture, and a bad path then shows up only when the frame is read.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& input) {
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) return std::make_unique<PictureFiles>(FolderPictures(input));
  if (!std::filesystem::exists(input, error)) {
    if (const auto pattern = ParseFilePattern(input)) {
      return std::make_unique<PictureFiles>(PatternPictures(input, *pattern));
    }
  }
  if (IsRiffFile(input)) return std::make_unique<AviFrames>(input);
  return std::make_unique<PictureFiles>(std::vector<std::string>{input});
}
