/*
 * Opens whatever the user named and presents it as a numbered sequence of bitmaps of one size.
 * OpenFrameSource tells folders, numbered patterns, AVI files and single pictures apart and builds
 * either PictureFiles or AviFrames. Both settle the shape of the first frame in their
 * constructors, so a caller can plan the stream before it reads a frame. After that Read is const
 * and may run on several workers at once; what it changes is the caller's bitmap, a buffer of its
 * own thread, or an atomic flag. The folder and pattern helpers decide the order of the frames.
 */
#include "cli/encode/frame_sources.h"
#include "media/common/counted.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "cli/damage/damage_summary.h"
#include "cli/files/file_pattern.h"
#include "media/common/file_io.h"
#include "media/common/little_endian.h"
#include "media/common/output_target.h"
#include "media/common/tool_error.h"
#include "media/image/picture_files.h"
#include "session/avi_input.h"

namespace {

// The largest side that fits the 16-bit width and height kept below.
constexpr int64_t kMaxSide = 65535;

bool IsPictureName(const std::filesystem::path& path) {
  return HasExtension(path.string(), ".bmp") || HasExtension(path.string(), ".png");
}

// Goes by the first four bytes and not by the name; a file shorter than that is no RIFF file.
bool IsRiffFile(const std::string& path) {
  const std::vector<uint8_t> magic = ReadFileStart(path, 4);
  return magic.size() == 4 && std::memcmp(magic.data(), "RIFF", 4) == 0;
}

// Picture files, one per frame. The list must not be empty, because the constructor reads the
// shape of the first file.
class PictureFiles final : public FrameSource {
 public:
  PictureFiles(std::vector<std::string> files, Rgb background)
      : files_(std::move(files)), background_(background), first_(ReadPictureShape(files_.at(0))) {}
  size_t Count() const override { return files_.size(); }
  std::optional<FrameRate> Rate() const override { return std::nullopt; }
  // A picture of another size is refused before its pixels are made.
  void Read(size_t index, Bitmap& picture) const override {
    bool translucent = false;
    picture = ReadPicture(files_.at(index), background_, &translucent, &first_);
    // The flag is only ever set, never cleared, so the order in which workers finish does not
    // matter.
    if (translucent) translucent_ = true;
  }
  std::string FileOf(size_t index) const override { return files_.at(index); }
  std::vector<std::string> Files() const override { return files_; }
  bool Translucent() const override { return translucent_; }
  PictureShape FirstShape() const override { return first_; }

 private:
  // Has to stay declared before first_: members are initialised in this order, and first_ is read
  // from files_.at(0).
  std::vector<std::string> files_;
  Rgb background_;
  PictureShape first_;
  // Mutable because Read is const, atomic because several workers may set it at the same time.
  mutable std::atomic<bool> translucent_ = false;
};

// The frames of an uncompressed AVI file, handed out bottom-up and in a depth the driver takes,
// however the file stores them.
class AviFrames final : public FrameSource {
 public:
  AviFrames(const std::string& path, const AviReadOptions& options);
  size_t Count() const override { return avi_.FrameCount(); }
  std::optional<FrameRate> Rate() const override { return avi_.Rate(); }
  void Read(size_t index, Bitmap& picture) const override;
  // Reports the depth after conversion, which is what Read delivers: a 32-bit file shows up as
  // 24-bit here.
  PictureShape FirstShape() const override { return {width_, height_, ConvertedBitCount(layout_)}; }
  std::string FileOf(size_t) const override { return avi_.Path(); }
  std::vector<std::string> Files() const override { return {avi_.Path()}; }
  // The leading :: picks the free function; without it the name would find this method, which
  // takes no argument.
  std::string DamageSummary() const override { return ::DamageSummary(avi_.Contents()); }
  const AviInput* Avi() const override { return &avi_; }

 private:
  // Must stay ahead of layout_, whose initialiser already reads the opened file's format.
  AviInput avi_;
  DibLayout layout_;
  uint16_t width_ = 0;
  uint16_t height_ = 0;
  bool topDown_ = false;
  // Filled for 8-bit video only and empty for other depths.
  std::vector<uint8_t> colourTable_;
};

// The layout of an AVI input's frames: BI_BITFIELDS masks follow the
// bitmap header in the stream format.
DibLayout FrameLayout(const std::string& path, const VideoStreamFormat& format) {
  const BitmapInfoHeader& f = format.header;
  if (f.biCompression != kBiRgb && f.biCompression != kBiBitfields) {
    throw ToolError(path, "video stream is '" + FourCCText(f.biCompression) + "' " + std::to_string(f.biBitCount) +
                              "-bit; encode takes uncompressed (BI_RGB or BI_BITFIELDS) AVI files");
  }
  // Stay zero for BI_RGB, which carries no masks.
  std::array<uint32_t, 3> masks{};
  if (f.biCompression == kBiBitfields) {
    // Three masks of four bytes each, read from offsets 0, 4 and 8 of the bytes after the header.
    if (format.colourTable.size() < 12) throw ToolError(path, "BI_BITFIELDS video format without its three masks");
    for (size_t i = 0; i < 3; ++i) masks[i] = LoadLe32(format.colourTable.data() + 4 * i);
  }
  try {
    const DibLayout layout = MakeDibLayout(f.biBitCount, f.biCompression, masks[0], masks[1], masks[2]);
    // Thrown inside the try so that the handler below adds the path, as it does for errors of
    // MakeDibLayout.
    if (layout.bitCount < 8) throw FormatError("1 and 4-bit AVI frames are not taken");
    return layout;
  } catch (const FormatError& error) {
    throw ToolError(path, std::string("video stream: ") + error.what());
  }
}

AviFrames::AviFrames(const std::string& path, const AviReadOptions& options)
    : avi_(path, options), layout_(FrameLayout(path, avi_.Contents().videoFormat)) {
  const BitmapInfoHeader& f = avi_.Format();
  // Widened to 64 bits so that negating the smallest 32-bit height cannot overflow.
  const int64_t height = f.biHeight;
  // A negative height is valid and means that the rows are stored top-down; zero is not.
  if (f.biWidth < 1 || f.biWidth > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide) {
    throw ToolError(path, "frame size " + std::to_string(f.biWidth) + "x" + std::to_string(height) +
                              " is out of range (1 to 65535)");
  }
  // When the reader noted problems, those explain the missing frames better than the bare
  // statement that there are none.
  if (avi_.FrameCount() == 0) {
    throw ToolError(path,
                    avi_.Contents().problems.empty() ? "video stream has no frames" : ::DamageSummary(avi_.Contents()));
  }
  // The range check above makes both casts lossless.
  width_ = static_cast<uint16_t>(f.biWidth);
  height_ = static_cast<uint16_t>(height < 0 ? -height : height);
  topDown_ = height < 0;
  // No frame of the file can be larger than the file.
  const uint64_t frameBytes = DibRowBytes(width_, layout_.bitCount) * height_;
  // Stops a false header before buffers are sized from it: 65535x65535 at 24 bits has rows of
  // 196608 bytes and would ask for 12884705280 bytes a frame.
  if (frameBytes > avi_.FileSize()) {
    throw ToolError(path, "a " + std::to_string(width_) + "x" + std::to_string(height_) + " " +
                              std::to_string(layout_.bitCount) + "-bit frame takes " + Counted(frameBytes, "byte") +
                              ", more than the whole file holds (" + std::to_string(avi_.FileSize()) + ")");
  }
  if (f.biBitCount == 8) {
    // Zeroed first, so entries a short table leaves out are black; a longer table is cut at
    // kColourTableBytes.
    colourTable_.assign(kColourTableBytes, 0);
    const std::vector<uint8_t>& table = avi_.Contents().videoFormat.colourTable;
    std::copy_n(table.begin(), std::min(table.size(), kColourTableBytes), colourTable_.begin());
  }
}

// Finds the frame's chunk, checks its length, brings the caller's bitmap to the right shape, then
// reads or converts the pixels and puts the rows into bottom-up order.
void AviFrames::Read(size_t index, Bitmap& picture) const {
  const uint16_t bitCount = ConvertedBitCount(layout_);
  const AviFrameChunk* chunk = avi_.PictureOf(index);
  // Counted in the stored depth, not the delivered one: 8x2 pixels at 32 bits need 64 bytes here,
  // though the 24-bit picture holds 48.
  const uint64_t needed = DibRowBytes(width_, layout_.bitCount) * height_;
  // A short frame is refused before a picture is made for it.
  if (chunk != nullptr && chunk->size < needed) {
    // The type matters: EncodeToAvi catches DamagedFrame to finish the file with the frames before
    // this one, while a plain ToolError would pass it by.
    throw DamagedFrame(avi_.Path(), "frame " + std::to_string(index) + " at offset " + std::to_string(chunk->offset) +
                                        " holds " + Counted(chunk->size, "byte") + ", fewer than the " +
                                        std::to_string(needed) + " bytes of a " + std::to_string(width_) + "x" +
                                        std::to_string(height_) + " " + std::to_string(layout_.bitCount) +
                                        "-bit frame");
  }
  // A bitmap of the right shape is used again with its old contents, so each path below has to
  // overwrite pixels and colour table.
  if (picture.width != width_ || picture.height != height_ || picture.bitCount != bitCount) {
    picture = MakeBitmap(width_, height_, bitCount);
  }
  if (chunk == nullptr) {
    // Dropped before any frame had data: black.
    std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
    std::fill(picture.colourTable.begin(), picture.colourTable.end(), 0);
    return;
  }
  picture.colourTable = colourTable_;
  // With equal depths the stored rows already have the layout of the bitmap and need no buffer in
  // between.
  if (layout_.bitCount == bitCount) {
    avi_.Read(*chunk, picture.pixels);
  } else {
    // Each worker converts through its own buffer, kept from frame to frame.
    thread_local std::vector<uint8_t> raw;
    raw.resize(needed);
    avi_.Read(*chunk, raw);
    ConvertDibRows(raw, width_, height_, layout_, {}, picture);
  }
  if (topDown_) {
    // Uses the delivered depth, because the rows are swapped after conversion.
    const uint64_t stride = DibRowBytes(width_, bitCount);
    // Swaps from the outside in: with 5 rows, 0 and 4, then 1 and 3, and row 2 stays. A single row
    // needs no swap, and the height is at least 1, so the subtraction cannot wrap.
    for (uint64_t top = 0, bottom = height_ - 1u; top < bottom; ++top, --bottom) {
      std::swap_ranges(picture.pixels.begin() + static_cast<ptrdiff_t>(top * stride),
                       picture.pixels.begin() + static_cast<ptrdiff_t>((top + 1) * stride),
                       picture.pixels.begin() + static_cast<ptrdiff_t>(bottom * stride));
    }
  }
}

std::vector<std::string> FolderPictures(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // Other files are passed over, and subfolders are not entered.
    if (entry.is_regular_file(error) && IsPictureName(entry.path())) files.push_back(entry.path().string());
  }
  if (error) throw ToolError(folder, "cannot read the folder: " + error.message());
  // Also ensures that PictureFiles gets a list with a first element.
  if (files.empty()) throw ToolError(folder, "folder holds no .bmp or .png files");
  // A directory is listed in no particular order, so the frame order comes from this sort alone.
  std::sort(files.begin(), files.end(), NaturalLess);
  return files;
}

// The numbers of the files in the pattern's folder that it names, in order.
std::vector<size_t> PatternNumbers(const std::string& input, const FilePattern& pattern) {
  const std::filesystem::path before(pattern.before);
  const std::string prefix = before.filename().string();
  // For "shots/p%d.png" the folder is "shots" and the prefix "p"; for "shots/%d.png" the text
  // before the number ends in a slash, so the prefix is empty.
  const std::filesystem::path folder = before.has_filename() ? before.parent_path() : before;
  std::vector<size_t> numbers;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    // The length must exceed prefix and ending together, which leaves at least one character for
    // the number: "p.png" does not match "p%d.png". It also keeps the two from overlapping.
    if (name.size() <= prefix.size() + pattern.after.size() || !name.starts_with(prefix) ||
        !name.ends_with(pattern.after)) {
      continue;
    }
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - pattern.after.size());
    // The padding of a "%5d" or "%010d" name, then the number itself.
    digits.erase(0, std::min(digits.find_first_not_of(pattern.fill), digits.size() - 1));
    // Nine digits at most keep the value below 1000000000, which stoul can hold even where
    // unsigned long has 32 bits.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(c) != 0; })) {
      continue;
    }
    const size_t number = std::stoul(digits);
    // "p007.png" is not what "p%d.png" names, nor "p7.png" what "p%03d.png" does.
    if (std::filesystem::path(PatternFileName(pattern, number)).filename() == name) {
      // Only a name the pattern itself would produce gets here, so no number can appear twice.
      numbers.push_back(number);
    }
  }
  if (error) throw ToolError(input, "cannot read the folder: " + error.message());
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<std::string> PatternPictures(const std::string& input, const FilePattern& pattern, bool allowGaps) {
  const std::vector<size_t> numbers = PatternNumbers(input, pattern);
  // A sequence has to start at 0 or 1 unless gaps are allowed; then any first number will do.
  if (numbers.empty() || (!allowGaps && numbers.front() > 1)) {
    throw ToolError(input, "no file of this pattern, counting from 0 or 1");
  }
  std::vector<std::string> files;
  for (size_t i = 0; i < numbers.size(); ++i) {
    // With 1, 2 and 4 present, the third step finds 4 where 3 was due, and the error names the
    // file with 3 as missing.
    if (!allowGaps && i > 0 && numbers[i] != numbers[i - 1] + 1) {
      throw ToolError(PatternFileName(pattern, numbers[i - 1] + 1), "missing: the pictures go on from " +
                                                                        PatternFileName(pattern, numbers[i]) +
                                                                        " (--allow-gaps takes them in order)");
    }
    files.push_back(PatternFileName(pattern, numbers[i]));
  }
  return files;
}

}  // namespace

PictureList::PictureList(std::vector<Bitmap> pictures, size_t count, FrameRate rate)
    : pictures_(std::move(pictures)), count_(count), rate_(rate) {
  // Guarantees a first picture; count and rate are taken as given.
  if (pictures_.empty()) throw std::invalid_argument("PictureList: no pictures");
}

// Compares runs of digits by value and other characters one by one, so "p2.png" comes before
// "p10.png".
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // isdigit is undefined for negative values, which a plain char can have in names beyond ASCII.
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (isDigit(a[i]) && isDigit(b[j])) {
      size_t endA = i, endB = j;
      while (endA < a.size() && isDigit(a[endA])) ++endA;
      while (endB < b.size() && isDigit(b[endB])) ++endB;
      // Compare by value: leading zeros aside, the longer run is larger.
      size_t startA = i, startB = j;
      while (startA + 1 < endA && a[startA] == '0') ++startA;
      while (startB + 1 < endB && b[startB] == '0') ++startB;
      // The runs without their leading zeros: "007" becomes "7", while "000" keeps its last "0".
      const std::string_view runA(a.data() + startA, endA - startA);
      const std::string_view runB(b.data() + startB, endB - startB);
      // Comparing length and then text avoids converting to an integer, so numbers of any length
      // are ordered without overflow.
      if (runA.size() != runB.size()) return runA.size() < runB.size();
      if (runA != runB) return runA < runB;
      // Equal values are skipped as a whole, zeros included, and the text behind them decides.
      i = endA, j = endB;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  // Compares what is left and not the total lengths, which leading zeros may have made unequal.
  // The name that ends first sorts first.
  if ((a.size() - i) != (b.size() - j)) return a.size() - i < b.size() - j;
  return a < b;  // equal by value ("01" and "1"): any fixed order
}

// The order of the tests matters: folder, then pattern, then kind of file, then content.
std::unique_ptr<FrameSource> OpenFrameSource(const std::string& input, const PictureOptions& options) {
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) {
    return std::make_unique<PictureFiles>(FolderPictures(input), options.background);
  }
  // An existing file whose name contains a percent sign is taken as that file; only a name that
  // does not exist is tried as a pattern.
  if (!std::filesystem::exists(input, error)) {
    if (const auto pattern = ParseFilePattern(input)) {
      return std::make_unique<PictureFiles>(PatternPictures(input, *pattern, options.allowGaps), options.background);
    }
  }
  struct stat info {};
  // Turns away pipes and devices before anything is read from them. If stat itself fails, the
  // reading below has to report the problem.
  if (::stat(input.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw ToolError(input, "is " + FileKindName(info.st_mode) +
                               ", not a regular file: pictures and AVI files are read from files, a Y4M stream "
                               "from a .y4m name or standard input (-)");
  }
  if (IsRiffFile(input)) return std::make_unique<AviFrames>(input, options.avi);
  // Whatever is not RIFF is taken for a single picture, and the constructor's look at its shape
  // decides whether it is one.
  return std::make_unique<PictureFiles>(std::vector<std::string>{input}, options.background);
}
