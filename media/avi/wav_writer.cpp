/*
 * Writes the header with both sizes as zero, streams the sample bytes after it, and fills the
 * sizes in once the length is known. Finish comes last, after every Write, since it pads the data,
 * goes back to patch the header and commits the file.
 */
#include "media/avi/wav_writer.h"

#include <array>

#include "media/avi/riff_ids.h"
#include "media/common/little_endian.h"
#include "media/common/tool_error.h"

namespace {

constexpr uint32_t kWaveForm = MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmtId = MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kDataId = MakeFourCC('d', 'a', 't', 'a');

}  // namespace

WavWriter::WavWriter(const std::string& path, std::span<const uint8_t> format) : file_(path, OutputAccess::GoesBack) {
  std::vector<uint8_t> out;
  AppendLe32(out, kRiffId);
  AppendLe32(out, 0);
  AppendLe32(out, kWaveForm);
  AppendLe32(out, kFmtId);
  AppendLe32(out, static_cast<uint32_t>(format.size()));
  out.insert(out.end(), format.begin(), format.end());
  if (format.size() & 1) out.push_back(0);
  AppendLe32(out, kDataId);
  // With a 16-byte format this is 40: 12 bytes of RIFF header, 8 + 16 of 'fmt ', 4 of 'data'.
  dataSizePosition_ = out.size();
  AppendLe32(out, 0);
  file_.Write(out);
}

void WavWriter::Write(std::span<const uint8_t> samples) {
  if (dataBytes_ + samples.size() > UINT32_MAX - file_.Position()) {
    throw ToolError(file_.path(), "sound track too long for a WAV file (4 GB at most)");
  }
  file_.Write(samples);
  dataBytes_ += samples.size();
}

void WavWriter::Finish() {
  // The pad byte counts in the RIFF size but not in the data size.
  if (dataBytes_ & 1) file_.Write(std::array<uint8_t, 1>{0});
  std::array<uint8_t, 4> size{};
  StoreLe32(size.data(), static_cast<uint32_t>(dataBytes_));
  file_.WriteAt(dataSizePosition_, size);
  StoreLe32(size.data(), static_cast<uint32_t>(file_.Position() - kChunkHeaderBytes));
  file_.WriteAt(4, size);
  file_.Commit();
}
