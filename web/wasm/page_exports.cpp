// What the page's worker calls: plain C functions over one open file, their
// texts and buffers owned here until the next call. Every error is caught
// and kept for vv_error(); nothing escapes into JavaScript.
#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "web/wasm/file_facts.h"
#include "web/wasm/file_saves.h"
#include "web/wasm/opened_file.h"
#include "web/wasm/page_save.h"
#include "web/wasm/repair_save.h"
#include "web/wasm/sound_track.h"

namespace {

std::unique_ptr<OpenedFile> opened;
std::unique_ptr<SoundTrack> sound;
std::unique_ptr<PageSave> save;
std::string error;
std::string text;
std::vector<uint8_t> soundBytes;

// Runs `work`; 0 when it succeeded, 1 with Error() set when it threw.
template <typename Work>
int Guarded(Work&& work) {
  error.clear();
  try {
    work();
    return 0;
  } catch (const std::exception& failure) {
    error = failure.what();
  } catch (...) {
    error = "unexpected failure";
  }
  return 1;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* vv_error() { return error.c_str(); }

EMSCRIPTEN_KEEPALIVE int vv_open(const char* path) {
  save.reset();
  sound.reset();
  opened.reset();
  return Guarded([&] {
    opened = std::make_unique<OpenedFile>(path);
    sound = std::make_unique<SoundTrack>(opened->Input());
  });
}

// What the panel shows of the open file, as JSON (file_facts.h).
EMSCRIPTEN_KEEPALIVE const char* vv_facts() {
  text.clear();
  Guarded([&] {
    if (!opened) throw std::logic_error("no file is open");
    text = FileFactsJson(*opened);
  });
  return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void vv_close() {
  save.reset();
  sound.reset();
  opened.reset();
}

// Frame `index` into the RGBA buffer; 1 (the buffer as it was) when the
// driver refuses its bytes.
EMSCRIPTEN_KEEPALIVE int vv_show(double index) {
  return Guarded([&] {
    if (!opened) throw std::logic_error("no file is open");
    if (index < 0 || index >= static_cast<double>(opened->Input().FrameCount())) {
      throw std::out_of_range("no frame " + std::to_string(index));
    }
    opened->ShowFrame(static_cast<size_t>(index));
  });
}
EMSCRIPTEN_KEEPALIVE const uint8_t* vv_rgba() { return opened ? opened->RGBA().data() : nullptr; }

// The first sound track: format tag, channels, rate, bits, block size and
// bytes, as one JSON object, or "null" when there is none.
EMSCRIPTEN_KEEPALIVE const char* vv_sound_format() {
  text = "null";
  if (sound && sound->Present() && sound->Format()) {
    const WaveFormat& f = *sound->Format();
    text = "{\"formatTag\": " + std::to_string(f.formatTag) + ", \"channels\": " + std::to_string(f.channels) +
           ", \"samplesPerSec\": " + std::to_string(f.samplesPerSec) +
           ", \"bitsPerSample\": " + std::to_string(f.bitsPerSample) +
           ", \"blockAlign\": " + std::to_string(f.blockAlign) + ", \"bytes\": " + std::to_string(sound->Bytes()) + "}";
  }
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE int vv_sound_read(double offset, int count) {
  soundBytes.clear();
  return Guarded([&] {
    if (!sound || count < 0) throw std::logic_error("no sound to read");
    sound->Read(static_cast<uint64_t>(offset), static_cast<size_t>(count), soundBytes);
  });
}
EMSCRIPTEN_KEEPALIVE const uint8_t* vv_sound_bytes() { return soundBytes.data(); }
EMSCRIPTEN_KEEPALIVE int vv_sound_size() { return static_cast<int>(soundBytes.size()); }

// kind: 0 AVI 16-bit, 1 AVI 24-bit, 2 Y4M, 3 WAV, 4 the repaired file.
constexpr int kRepairedSave = 4;
EMSCRIPTEN_KEEPALIVE int vv_save_begin(int kind, const char* path) {
  save.reset();
  return Guarded([&] {
    if (!opened || kind < 0 || kind > kRepairedSave) throw std::logic_error("nothing to save");
    if (kind == kRepairedSave) {
      save = std::make_unique<RepairSave>(*opened, path);
    } else {
      save = std::make_unique<FileSave>(*opened, static_cast<SaveKind>(kind), path);
    }
  });
}
// 1 once the file is complete, 0 while frames remain, -1 on an error.
EMSCRIPTEN_KEEPALIVE int vv_save_step(int frames) {
  bool complete = false;
  const int failed = Guarded([&] {
    if (!save) throw std::logic_error("no save is running");
    complete = save->Step(static_cast<size_t>(frames));
  });
  if (failed != 0) {
    save.reset();
    return -1;
  }
  return complete ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE double vv_save_done() { return save ? static_cast<double>(save->Done()) : 0; }
EMSCRIPTEN_KEEPALIVE const char* vv_save_problem() {
  text = save ? save->Problem() : "";
  return text.c_str();
}
// Drops the save; an unfinished one leaves no file.
EMSCRIPTEN_KEEPALIVE void vv_save_end() { save.reset(); }

}  // extern "C"

int main() {
  // Emscripten's runtime starts with every permission masked off.
  ::umask(022);
  return 0;
}
