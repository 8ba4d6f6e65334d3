/*
 * Gives the fuzzers a scratch Windows directory per process, the system.ini inside it, and the
 * size arithmetic for the buffers they hand to the driver. PrepareFuzzedSystem must run first,
 * because it sets the shared directory path that UseCompressionSetting writes under. Failed checks
 * end in Violation, whose abort skips the exit handler, so a crashed run's directory stays until a
 * later process sweeps it.
 */
#include "fuzz/fuzzed_system.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

constexpr uint8_t kSettingChoices[] = {0, 1, 2, 7};

std::filesystem::path directory;

// Memory-backed when the machine has it: every input writes the file anew.
std::filesystem::path ScratchDirectory() {
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path base = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
  return base / ("vavirave-fuzz-" + std::to_string(::getpid()));
}

void RemoveScratch() { std::filesystem::remove_all(directory); }

// A run that crashed left its directory behind; its process is gone.
void RemoveAbandonedScratch() {
  constexpr std::string_view kPrefix = "vavirave-fuzz-";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kPrefix.size(), nullptr, 10);
    // Signal 0 only probes. ESRCH alone proves the process gone; a live one of another user gives
    // EPERM and keeps its directory. A suffix that is no number parses as 0 and is passed over.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      std::filesystem::remove_all(entry.path(), error);
  }
}

}  // namespace

void PrepareFuzzedSystem() {
  hosted::Reset();
  directory = ScratchDirectory();
  RemoveAbandonedScratch();
  std::filesystem::create_directories(directory);
  std::atexit(RemoveScratch);
  hosted::SetWindowsDirectory(directory.string());
  UseCompressionSetting(2);
}

void UseCompressionSetting(uint8_t choice, uint8_t playback) {
  const int value = kSettingChoices[choice % sizeof kSettingChoices];
  // The temporary stream closes at the end of this statement, so the file is complete on return.
  // The int cast prints playback as a digit, not as a raw character.
  std::ofstream(directory / "system.ini", std::ios::binary | std::ios::trunc)
      << "[VAVIRAVE.DRV]\r\nCompression=" << value << "\r\nPlayback=" << int{playback} << "\r\n";
}

void Violation(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

void ExpectNoGlobalBlocks(const char* when) {
  if (hosted::LiveGlobalBlocks() != 0) Violation(when);
}

size_t CallerHeaderBytes(const FuzzedHeader& fields) {
  // StoreHeader writes a whole BITMAPINFOHEADER, so a smaller stated size still gets that much
  // room.
  const uint64_t header = fields.size < sizeof(BITMAPINFOHEADER) ? sizeof(BITMAPINFOHEADER) : fields.size;
  uint64_t colours = fields.clrUsed;
  // A size of 40 at 8 bits with clrUsed 0 gives 256 colours, so 40 + 4 * 256 = 1064 bytes.
  if (colours == 0 && fields.bitCount <= 8) colours = uint64_t{1} << fields.bitCount;
  const uint64_t bytes = header + 4 * colours;
  return bytes > kLargestHeaderBlock ? 0 : static_cast<size_t>(bytes);
}

void StoreHeader(const FuzzedHeader& fields, BITMAPINFOHEADER& header) {
  header.biSize = fields.size;
  header.biWidth = fields.width;
  header.biHeight = fields.height;
  header.biPlanes = 1;
  header.biBitCount = fields.bitCount;
  header.biCompression = fields.compression;
  header.biSizeImage = fields.sizeImage;
  header.biXPelsPerMeter = 0;
  header.biYPelsPerMeter = 0;
  header.biClrUsed = fields.clrUsed;
  header.biClrImportant = 0;
}

uint64_t DibBytes(int32_t width, int32_t height, uint16_t bitCount) {
  const uint64_t w = width < 0 ? 0 : static_cast<uint64_t>(width);
  // Widened before negating, so the lowest int32_t has a magnitude too.
  const uint64_t h = height < 0 ? uint64_t{0} - static_cast<uint64_t>(int64_t{height}) : static_cast<uint64_t>(height);
  // Width 5 at 24 bits is 120 bits, rounded up to 4 words, or 16 bytes a row.
  return (w * bitCount + 31) / 32 * 4 * h;
}
