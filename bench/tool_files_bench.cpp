// Whole runs of the vavirave program at 1920x1080, input and output files on
// a memory file system, beside their limit measured in the same run: the raw
// codec routines on the same frames, and a plain write of the same bytes,
// from the cache, to a new file there (for encode also the reading of the
// input). The tool reads, codes and writes at once, so a run with N workers
// is given against the slowest of those stages alone: the larger of codec
// time / N and the write (and the read), never their sum. A run also pays
// once for what no frame rate hides (its start, the first frames in fresh
// memory, its end), so each round of the decode and encode rows also runs
// the tool and the limit's stages on a clip of three times the frames, in
// turns with the clip, and the difference between the two gives the
// figures for a frame. Counters, each a median over the rounds with its
// quartiles as _lo and _hi:
//   x_limit            the limit over the run's time on the clip (1 is as
//                      fast as the limit): fixed and per-frame costs both;
//   x_limit_per_frame  the limit's added time over the run's added time for
//                      the frames the longer clip adds (the stages' added
//                      times, the slowest of them): the steady state alone;
//   fixed_ms           the run's time on the clip less its frames at the
//                      added frames' rate: what the run pays once.
// And peak_MiB, the largest resident memory of the runs, and s_per_frame,
// the run's time on the clip over its frames. A run's output is removed
// after it, and the folder when the program ends, even when a run fails.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "cli/demo/test_picture.h"
#include "codec/routine_choice.h"
#include "codec/zyuv_formats.h"
#include "media/avi/avi_writer.h"
#include "media/avi/riff_ids.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint16_t kWidth = 1920;
constexpr uint16_t kHeight = 1080;
constexpr size_t kPictures = 8;  // the clip the frames go round
constexpr size_t kFrames = 60;
constexpr size_t kLongFrames = 3 * kFrames;  // the clip the per-frame figures are the difference to
constexpr int kRounds = 5;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One length of the clip, as a 24-bit AVI file and as a Compressed one.
struct ClipFiles {
  size_t frames;
  std::string rgbAvi, zyuvAvi;
};

// A folder in the run's own, with the clip of kFrames and of kLongFrames
// frames, and the clip's pictures and frames in memory for the raw codec.
struct Workspace {
  std::filesystem::path folder = RunFolder() / "tool";
  std::vector<std::vector<uint8_t>> pictures;  // 24-bit DIB pixels
  std::vector<std::vector<uint8_t>> frames;    // Compressed frames of them
  ClipFiles clip, longClip;

  Workspace() {
    std::filesystem::create_directories(folder / "windows");  // the driver's settings: the defaults
    for (size_t i = 0; i < kPictures; ++i) {
      pictures.push_back(MakeTestPicture(kWidth, kHeight, static_cast<uint32_t>(i * 5)).pixels);
      frames.emplace_back(FrameBytesOccupied(FormatVariant::Compressed, kWidth, kHeight));
      Routines().encodeCompressed(pictures.back().data(), 24, kWidth, kHeight, nullptr, frames.back().data());
    }
    clip = WriteClip(kFrames);
    longClip = WriteClip(kLongFrames);
  }
  std::string File(const std::string& name) const { return (folder / name).string(); }

 private:
  // The 24-bit file of `count` frames going round the pictures; the
  // Compressed one is the program's encode of it.
  ClipFiles WriteClip(size_t count) const {
    const std::string name = "clip" + std::to_string(count);
    ClipFiles files{count, File(name + "-24.avi"), File(name + ".avi")};
    AviWriterSettings settings;
    settings.format.header.biWidth = kWidth;
    settings.format.header.biHeight = kHeight;
    settings.format.header.biBitCount = 24;
    settings.format.header.biSizeImage = static_cast<uint32_t>(pictures.front().size());
    AviWriter writer(files.rgbAvi, settings);
    for (size_t i = 0; i < count; ++i) writer.WriteFrame(pictures[i % kPictures], StreamChunkId(0, 'd', 'b'), true);
    writer.Finish();
    return files;
  }
};

struct ToolRun {
  bool succeeded;
  double seconds;
  double peakMiB;
};

// Runs the program for the benchmarks from a process forked before they
// allocate anything: a child's peak memory counts the memory of the process
// it was forked from, which is then only this small one's.
class Spawner {
 public:
  Spawner() {
    int requests[2], replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(requests[1]);
      ::close(replies[0]);
      Serve(requests[0], replies[1]);
    }
    ::close(requests[0]);
    ::close(replies[1]);
    if (pid < 0) return;
    requests_ = requests[1];
    replies_ = replies[0];
  }

  ToolRun Run(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) const {
    std::string request;
    for (const auto* list : {&arguments, &environment}) {
      AppendCount(request, list->size());
      for (const std::string& text : *list) {
        AppendCount(request, text.size());
        request += text;
      }
    }
    ToolRun run{};
    if (requests_ < 0 || !WriteAll(requests_, request.data(), request.size()) ||
        !ReadAll(replies_, reinterpret_cast<char*>(&run), sizeof run)) {
      throw std::runtime_error("cannot run " + arguments.front());
    }
    return run;
  }

 private:
  static void AppendCount(std::string& out, size_t count) {
    const auto value = static_cast<uint32_t>(count);
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  static bool ReadAll(int fd, char* into, size_t bytes) {
    for (size_t done = 0; done < bytes;) {
      const ssize_t got = ::read(fd, into + done, bytes - done);
      if (got <= 0) return false;
      done += static_cast<size_t>(got);
    }
    return true;
  }
  static bool WriteAll(int fd, const char* from, size_t bytes) {
    for (size_t done = 0; done < bytes;) {
      const ssize_t put = ::write(fd, from + done, bytes - done);
      if (put <= 0) return false;
      done += static_cast<size_t>(put);
    }
    return true;
  }
  static bool ReadList(int fd, std::vector<std::string>& list) {
    uint32_t count = 0;
    if (!ReadAll(fd, reinterpret_cast<char*>(&count), sizeof count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t size = 0;
      if (!ReadAll(fd, reinterpret_cast<char*>(&size), sizeof size)) return false;
      list.emplace_back(size, '\0');
      if (!ReadAll(fd, list.back().data(), size)) return false;
    }
    return true;
  }
  static std::vector<char*> Pointers(std::vector<std::string>& list) {
    std::vector<char*> pointers;
    for (std::string& text : list) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }
  // Until the benchmarks' end of the pipe closes.
  [[noreturn]] static void Serve(int requests, int replies) {
    for (;;) {
      std::vector<std::string> arguments, environment;
      if (!ReadList(requests, arguments) || !ReadList(requests, environment)) ::_exit(0);
      std::vector<char*> argv = Pointers(arguments), envp = Pointers(environment);
      const auto start = Clock::now();
      const pid_t child = ::fork();
      if (child == 0) {
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      int status = 0;
      rusage usage{};
      const bool waited = child > 0 && ::wait4(child, &status, 0, &usage) == child;
      const ToolRun run{waited && WIFEXITED(status) && WEXITSTATUS(status) == 0, SecondsSince(start),
                        static_cast<double>(usage.ru_maxrss) / 1024.0};
      if (!WriteAll(replies, reinterpret_cast<const char*>(&run), sizeof run)) ::_exit(0);
    }
  }

  int requests_ = -1;
  int replies_ = -1;
};

const Spawner spawner;  // forked while the process is small, before main

// The program with `arguments`, its settings in the workspace's own folder.
ToolRun RunTool(const Workspace& space, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), VAVIRAVE_TOOL_PATH);
  std::vector<std::string> environment = {"VAVIRAVE_WINDIR=" + space.File("windows")};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (std::string_view(*variable).starts_with("VAVIRAVE_WINDIR=")) continue;
    environment.emplace_back(*variable);
  }
  const ToolRun run = spawner.Run(arguments, environment);
  if (!run.succeeded) throw std::runtime_error(arguments[0] + " " + arguments[1] + " failed");
  return run;
}

const Workspace& Space() {
  static const Workspace space;
  static const bool encoded = [] {
    for (const ClipFiles* files : {&space.clip, &space.longClip}) {
      RunTool(space, {"encode", files->rgbAvi, "-o", files->zyuvAvi, "--quiet"});
    }
    return true;
  }();
  (void)encoded;
  return space;
}

// Reads a byte of every cache line of `bytes`, which brings them into the
// cache as the decoding of a frame leaves it there.
void Warm(const std::vector<uint8_t>& bytes) {
  constexpr size_t kLineBytes = 64;
  uint8_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += kLineBytes) sum = static_cast<uint8_t>(sum ^ bytes[i]);
  benchmark::DoNotOptimize(sum);
}

// A plain write of `frames` frames, going round `pieces`, from memory to a
// new file in the workspace, removed afterwards. The tool writes a frame
// soon after it is made, from the cache: each piece is read into the cache
// before its write, untimed, so that the time is the write's alone (from
// out of the cache, the clip's 50 MB of 1080p pictures, a write took 10 to
// 15 % longer: a limit the tool could pass).
double PlainWriteSeconds(const Workspace& space, const std::vector<std::vector<uint8_t>>& pieces, size_t frames) {
  const std::string path = space.File("plain.out");
  auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + path);
  double seconds = 0;
  for (size_t i = 0; i < frames; ++i) {
    const std::vector<uint8_t>& piece = pieces[i % pieces.size()];
    seconds += SecondsSince(start);
    Warm(piece);
    start = Clock::now();
    for (size_t done = 0; done < piece.size();) {
      const ssize_t put = ::write(fd, piece.data() + done, piece.size() - done);
      if (put <= 0) throw std::runtime_error("cannot write " + path);
      done += static_cast<size_t>(put);
    }
  }
  ::close(fd);
  seconds += SecondsSince(start);
  ::unlink(path.c_str());
  return seconds;
}

// Reading a whole file, as the tool reads its input.
double ReadSeconds(const std::string& path) {
  std::vector<uint8_t> buffer(size_t{kWidth} * kHeight * 3);
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
  return SecondsSince(start);
}

// The raw decoder over the run's frames, into the 16-bit pictures
// `decoded` (one per picture of the clip).
double RawDecodeSeconds(const Workspace& space, std::vector<std::vector<uint8_t>>& decoded, size_t frames) {
  const auto start = Clock::now();
  for (size_t i = 0; i < frames; ++i) {
    Routines().decodeCompressedFrame(decoded[i % kPictures].data(), space.frames[i % kPictures].data(), YuvToRgbTable(),
                                     kWidth, kHeight);
  }
  return SecondsSince(start);
}

double RawEncodeSeconds(const Workspace& space, std::vector<std::vector<uint8_t>>& coded, size_t frames) {
  const auto start = Clock::now();
  for (size_t i = 0; i < frames; ++i) {
    Routines().encodeCompressed(space.pictures[i % kPictures].data(), 24, kWidth, kHeight, nullptr,
                                coded[i % kPictures].data());
  }
  return SecondsSince(start);
}

// The workspace, or null with the benchmark skipped for the reason it
// cannot be made.
const Workspace* SpaceOrSkip(benchmark::State& state) {
  try {
    return &Space();
  } catch (const std::exception& failure) {
    state.SkipWithError(failure.what());
    return nullptr;
  }
}

unsigned Workers(const benchmark::State& state) { return static_cast<unsigned>(state.range(0)); }

// The program's run on one clip: its arguments, the file it reads and the
// frames it makes.
struct Clip {
  std::vector<std::string> arguments;
  std::string input;
  size_t frames;
};

// The times of the stages of the limit, each alone; the limit is the
// slowest of them.
using StageSeconds = std::vector<double>;

double Slowest(const StageSeconds& stages) { return *std::ranges::max_element(stages); }

struct Timed {
  ToolRun run;
  StageSeconds stages;
};

// One run of the program on `clip` and then its limit's stages on the same
// frames; the output is removed before and after the run.
template <class Limit>
Timed TimeClip(const Workspace& space, const Clip& clip, const std::string& output, Limit& limit) {
  std::error_code ignored;
  std::filesystem::remove(output, ignored);
  const ToolRun run = RunTool(space, clip.arguments);
  std::filesystem::remove(output, ignored);
  return {run, limit(clip)};
}

// Rounds of one run of the tool on `clip` and then its limit; the
// benchmark's time is these runs'. With `longer`, each round also runs the
// longer clip and its limit, the two taking turns to go first, and the
// difference between them, which the costs paid once per run (start-up,
// the first frames, tear-down) leave out, gives the per-frame figures. A
// failure skips the benchmark with its reason; the output is removed after
// every run either way.
template <class Limit>
void RunAgainstLimit(benchmark::State& state, const Workspace& space, const std::string& output, const Clip& clip,
                     const Clip* longer, Limit limit) {
  std::vector<double> ratios, perFrameRatios, fixedMs;
  double peak = 0;
  try {
    for (auto _ : state) {
      const bool longerFirst = longer != nullptr && ratios.size() % 2 == 1;
      Timed extended{};
      if (longerFirst) extended = TimeClip(space, *longer, output, limit);
      const Timed whole = TimeClip(space, clip, output, limit);
      if (longer != nullptr && !longerFirst) extended = TimeClip(space, *longer, output, limit);
      state.SetIterationTime(whole.run.seconds);
      peak = std::max({peak, whole.run.peakMiB, extended.run.peakMiB});
      ratios.push_back(Slowest(whole.stages) / whole.run.seconds);
      if (longer == nullptr) continue;
      // The frames the longer clip adds: their limit is the slowest stage's
      // added time, the fixed cost what the added frames' rate leaves of
      // the whole run.
      StageSeconds added(whole.stages.size());
      for (size_t i = 0; i < added.size(); ++i) added[i] = extended.stages[i] - whole.stages[i];
      const double addedRun = extended.run.seconds - whole.run.seconds;
      perFrameRatios.push_back(Slowest(added) / addedRun);
      const double runPerFrame = addedRun / static_cast<double>(longer->frames - clip.frames);
      fixedMs.push_back((whole.run.seconds - static_cast<double>(clip.frames) * runPerFrame) * 1e3);
    }
  } catch (const std::exception& failure) {
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    state.SkipWithError(failure.what());
    return;
  }
  SetRatioCounters(state, "x_limit", ratios);
  SetRatioCounters(state, "x_limit_per_frame", perFrameRatios);
  SetRatioCounters(state, "fixed_ms", fixedMs);
  state.counters["peak_MiB"] = peak;
  state.counters["s_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations() * clip.frames),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// decode to an AVI file of 24 or 16 bits, on `workers` workers. With 0 the
// program chooses (its default, within its memory budget): that row is for
// peak_MiB, and its limit counts the codec time once. The codec time is the
// driver's own 16-bit decode: widening to 24 bits is the tool's to hide.
void BM_ToolDecode(benchmark::State& state) {
  const Workspace* found = SpaceOrSkip(state);
  if (found == nullptr) return;
  const Workspace& space = *found;
  const auto depth = static_cast<uint16_t>(state.range(1));
  const unsigned workers = Workers(state);
  const std::string output = space.File("decoded.avi");
  const auto clip = [&](const ClipFiles& files) {
    Clip made{{"decode", files.zyuvAvi, "-o", output, "--depth", std::to_string(depth), "--quiet"},
              files.zyuvAvi,
              files.frames};
    if (workers != 0) made.arguments.insert(made.arguments.end(), {"--threads", std::to_string(workers)});
    return made;
  };
  const unsigned share = workers == 0 ? 1 : workers;
  std::vector<std::vector<uint8_t>> decoded(kPictures, std::vector<uint8_t>(size_t{kWidth} * kHeight * 2));
  const std::vector<std::vector<uint8_t>> written(kPictures,
                                                  std::vector<uint8_t>(size_t{kWidth} * kHeight * depth / 8, 1));
  const Clip longer = clip(space.longClip);
  RunAgainstLimit(state, space, output, clip(space.clip), &longer, [&](const Clip& run) {
    return StageSeconds{RawDecodeSeconds(space, decoded, run.frames) / share,
                        PlainWriteSeconds(space, written, run.frames)};
  });
}

void BM_ToolEncode(benchmark::State& state) {
  const Workspace* found = SpaceOrSkip(state);
  if (found == nullptr) return;
  const Workspace& space = *found;
  const unsigned workers = Workers(state);
  const std::string output = space.File("encoded.avi");
  const auto clip = [&](const ClipFiles& files) {
    return Clip{{"encode", files.rgbAvi, "-o", output, "--threads", std::to_string(workers), "--quiet"},
                files.rgbAvi,
                files.frames};
  };
  std::vector<std::vector<uint8_t>> coded = space.frames;
  const Clip longer = clip(space.longClip);
  RunAgainstLimit(state, space, output, clip(space.clip), &longer, [&](const Clip& run) {
    return StageSeconds{ReadSeconds(run.input), RawEncodeSeconds(space, coded, run.frames) / workers,
                        PlainWriteSeconds(space, coded, run.frames)};
  });
}

// decode of one frame to a PNG picture: the limit is the decoder and a
// write of the 24-bit picture, one after the other (a single frame gives
// nothing to overlap), so x_limit shows what the compression costs.
void BM_ToolDecodePng(benchmark::State& state) {
  const Workspace* found = SpaceOrSkip(state);
  if (found == nullptr) return;
  const Workspace& space = *found;
  const std::string output = space.File("frame.png");
  const Clip frame{{"decode", space.clip.zyuvAvi, "-o", output, "--frame", "0", "--quiet"}, space.clip.zyuvAvi, 1};
  std::vector<std::vector<uint8_t>> decoded(kPictures, std::vector<uint8_t>(size_t{kWidth} * kHeight * 2));
  const std::vector<std::vector<uint8_t>> written(1, std::vector<uint8_t>(size_t{kWidth} * kHeight * 3, 1));
  RunAgainstLimit(state, space, output, frame, nullptr, [&](const Clip&) {
    return StageSeconds{RawDecodeSeconds(space, decoded, 1) + PlainWriteSeconds(space, written, 1)};
  });
}

void Rounds(benchmark::internal::Benchmark* b) {
  b->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ToolDecode)
    ->ArgNames({"workers", "depth"})
    ->Args({1, 24})
    ->Args({1, 16})
    ->Args({4, 24})
    ->Args({0, 24})
    ->Apply(Rounds);
BENCHMARK(BM_ToolEncode)->ArgNames({"workers"})->Arg(1)->Arg(4)->Apply(Rounds);
BENCHMARK(BM_ToolDecodePng)->Apply(Rounds);

}  // namespace
