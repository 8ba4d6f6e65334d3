// The tool end to end, as main runs it, in a folder of the test's own with a
// Windows directory (and system.ini) of its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/demo/test_picture.h"
#include "cli/run_tool.h"
#include "media/avi/avi_reader.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"
#include "media/common/file_io.h"
#include "platform/hosted/hosted_system.h"
#include "tests/support/temp_folder.h"

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

inline ToolRun RunWith(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = RunTool(args, out, err);
  return {status, out.str(), err.str()};
}

inline size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

inline std::string CommandText(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += arg + " ";
  return text;
}

// Frames of the built-in clip.
inline std::vector<Bitmap> TestClip(uint16_t width, uint16_t height, uint32_t frames) {
  std::vector<Bitmap> clip;
  for (uint32_t t = 0; t < frames; ++t) clip.push_back(MakeTestPicture(width, height, t));
  return clip;
}

// An AVI file of the given format and frames, as other programs write them.
inline void WriteAvi(const std::string& path, const VideoStreamFormat& format,
                     const std::vector<std::vector<uint8_t>>& frames, uint32_t rate = 15) {
  AviWriterSettings settings;
  settings.format = format;
  settings.fccHandler = format.header.biCompression;
  settings.rate = rate;
  AviWriter writer(path, settings);
  for (const auto& frame : frames) writer.WriteFrame(frame, StreamChunkId(0, 'd', 'c'), true);
  writer.Finish();
}

// An uncompressed AVI file of the pictures (of one depth; an 8-bit file has
// the first picture's colour table).
inline void WriteRgbAvi(const std::string& path, const std::vector<Bitmap>& pictures, uint32_t rate = 15) {
  VideoStreamFormat format;
  format.header.biWidth = pictures.front().width;
  format.header.biHeight = pictures.front().height;
  format.header.biBitCount = pictures.front().bitCount;
  format.header.biClrUsed = pictures.front().bitCount == 8 ? 256 : 0;
  format.colourTable = pictures.front().colourTable;
  std::vector<std::vector<uint8_t>> frames;
  for (const Bitmap& picture : pictures) frames.push_back(picture.pixels);
  WriteAvi(path, format, frames, rate);
}

// A zyuv stream's format.
inline VideoStreamFormat ZyuvFormat(FormatVariant variant, uint16_t width, uint16_t height) {
  VideoStreamFormat format;
  format.header.biWidth = width;
  format.header.biHeight = height;
  format.header.biBitCount = BitCountOfVariant(variant);
  format.header.biCompression = kFourccZyuv;
  format.header.biSizeImage = StatedFrameSize(variant, width, height);
  return format;
}

// A sound stream as capture programs write it: 16-bit mono PCM at 8000 Hz,
// 2 bytes a sample.
inline AviStream MonoPcmSound() {
  AviStream sound;
  sound.header.fccType = kAudioStreamType;
  sound.header.scale = 2;
  sound.header.rate = 16000;
  sound.header.sampleSize = 2;
  sound.format = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0};
  return sound;
}

// The frames of an AVI file, read back with the tool's reader.
struct AviFile {
  AviContents contents;
  std::vector<std::vector<uint8_t>> frames;
};

inline AviFile ReadAvi(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const MemorySource source(bytes);
  AviFile file{ReadAviContents(source), {}};
  for (const AviFrameChunk& chunk : file.contents.frames) {
    file.frames.emplace_back();
    ReadFrameBytes(source, chunk, file.frames.back());
  }
  return file;
}

class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(File("windows"));
    hosted::SetWindowsDirectory(File("windows"));
  }
  void TearDown() override { hosted::SetWindowsDirectory(previousDirectory_); }

  std::string File(const std::string& name) const { return folder_.File(name); }
  void WriteSystemIni(const std::string& text) {
    WriteFileAtomically(File("windows/system.ini"), std::vector<uint8_t>(text.begin(), text.end()));
  }

  test_support::TempFolder folder_;
  std::string previousDirectory_ = hosted::WindowsDirectory();
};
