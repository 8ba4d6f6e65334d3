// Names that are not plain files, as outputs and as inputs: a device, a FIFO,
// a socket or a link to one is written in place and stays what it is; a link
// to a file is followed only with --force; an input that is not a regular
// file is refused at once, without blocking or reading it without end,
// except a Y4M stream, which is read as a stream. The device nodes are made
// in the test's own folder, never the system's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "media/image/bmp_file.h"
#include "tests/tools/test_bitmaps.h"
#include "tests/tools/tool_program.h"
#include "tests/tools/tool_test.h"

namespace {

// What lstat tells of a name, taken before and after a run and compared as a whole. A name that is
// gone has type 0, so removal shows as a change, as does a regular file put where a node or link
// was.
struct FileKind {
  mode_t type = 0;
  dev_t device = 0;
  std::string link;  // what a symbolic link names
  bool operator==(const FileKind&) const = default;
};

// Uses lstat, so a link is described as itself and not as the file it leads to. A name that can't
// be examined gives the default FileKind, not a failure.
FileKind KindOf(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  FileKind kind;
  kind.type = info.st_mode & S_IFMT;
  // st_rdev has a meaning for device nodes only; other types keep 0, so that it can't make two
  // equal kinds differ.
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) kind.device = info.st_rdev;
  // With an error code read_symlink doesn't throw; a link that can't be read leaves `link` empty.
  std::error_code error;
  if (S_ISLNK(info.st_mode)) kind.link = std::filesystem::read_symlink(path, error).string();
  return kind;
}

// Everything a FIFO's writer sends, read on a thread of its own.
class FifoReader {
 public:
  // The thread starts within the constructor and works on this object's members. Bytes() has to be
  // called once, before the reader is destroyed: it holds the only join, and destroying a
  // std::thread that is still joinable ends the program.
  explicit FifoReader(std::string path)
      : path_(path), thread_([this, path] {
          // This open waits until some writer opens the FIFO, which is why it has a thread of its
          // own.
          const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
          if (fd < 0) {
            done_ = true;
            return;
          }
          char chunk[65536];
          for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
            bytes_.append(chunk, static_cast<size_t>(got));
          ::close(fd);
          done_ = true;
        }) {}
  // What the writer sent, once it has closed its end. A writer of our own
  // comes and goes first, so that a reader still waiting for one (the run
  // never opened the FIFO) ends too.
  const std::string& Bytes() {
    // A write open with O_NONBLOCK fails while nobody reads and succeeds once the thread waits in
    // its open. Closing at once sends no bytes, so the thread's read returns 0 and it finishes
    // with `bytes_` empty. Beside a real writer the extra open adds nothing to the data.
    while (!done_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The join orders the thread's last append before the caller's read of `bytes_`, which has no
    // lock.
    thread_.join();
    return bytes_;
  }

 private:
  std::string path_;
  std::string bytes_;
  std::atomic<bool> done_ = false;
  // Declared last because members are initialized in this order: `bytes_` and `done_` must exist
  // before the thread that uses them starts.
  std::thread thread_;
};

// Writes `bytes` into a FIFO once a reader opens it; gives up when told.
class FifoWriter {
 public:
  // The thread keeps its own copies of the path and the bytes, so the arguments may go away while
  // it still waits for a reader.
  FifoWriter(std::string path, std::string bytes)
      : thread_([this, path, bytes] {
          int fd = -1;
          // Opening without blocking fails until a reader is there, so the loop can look at
          // `stop_` between tries. A blocking open would leave the destructor's join waiting for
          // good if no reader ever came.
          while (!stop_ && (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          // Still negative only when the loop was stopped before a reader came: there is nothing
          // to send or close.
          if (fd < 0) return;
          ::fcntl(fd, F_SETFL, 0);
          // The descriptor blocks again from here, so a full pipe makes write wait for the reader
          // instead of failing. One write may take only part of the bytes; `done` moves on by what
          // was taken.
          for (size_t done = 0; done < bytes.size();) {
            const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (put <= 0) break;
            done += static_cast<size_t>(put);
          }
          ::close(fd);
        }) {}
  // `stop_` ends only the wait for a reader. Once the FIFO is open, the join waits until the bytes
  // are written or a write fails.
  ~FifoWriter() {
    stop_ = true;
    thread_.join();
  }
  // Copies are ruled out because the thread holds a pointer to this very object.
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

 private:
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

class SpecialFilesTest : public ToolTest {
 protected:
  // Gives each test the same clip in three forms: rgb.avi as input for encode, clip.avi as input
  // for decode, and clip.y4m, decoded to a plain file, as the reference for what a stream must
  // carry.
  void SetUp() override {
    ToolTest::SetUp();
    WriteRgbAvi(File("rgb.avi"), TestClip(16, 8, 3));
    const ToolRun encoded = RunWith({"encode", File("rgb.avi"), "-o", File("clip.avi"), "--quiet"});
    ASSERT_EQ(encoded.status, 0) << encoded.err;
    ASSERT_EQ(RunWith({"decode", File("clip.avi"), "-o", File("clip.y4m"), "--quiet"}).status, 0);
  }

  // A device node in the test's folder; false when the system does not let
  // the test make one.
  bool MakeNode(const std::string& name, mode_t type, unsigned major, unsigned minor) {
    // The umask may take bits from 0666. Making a device node needs a privilege that test runs
    // often lack, so callers answer false with a skip, not a failure.
    return ::mknod(File(name).c_str(), type | 0666, makedev(major, minor)) == 0;
  }
};

constexpr unsigned kMemoryDevices = 1;  // the major number of null, zero, urandom
// Minor numbers under that major on Linux: makedev(1, 3) is the same device as /dev/null, whatever
// the node is called.
constexpr unsigned kNull = 3, kZero = 5, kUrandom = 9;

TEST_F(SpecialFilesTest, DevicesAndLinksToThemAreWrittenInPlaceAndStayWhatTheyAre) {
  if (!MakeNode("null", S_IFCHR, kMemoryDevices, kNull)) GTEST_SKIP() << "mknod is not permitted here";
  for (const char* name : {"to-null.y4m", "to-null.bmp", "to-null.avi", "to-null.rgb"})
    std::filesystem::create_symlink("null", File(name));
  // A link to a link: to-link.avi leads to to-null.avi and that to null, so both steps have to be
  // followed and both links kept.
  std::filesystem::create_symlink("to-null.avi", File("to-link.avi"));
  // The names and kinds are taken once, before the first run. kinds[i] belongs to names[i], and
  // each later listing is held against them.
  const std::vector<std::string> names = folder_.Names();
  std::vector<FileKind> kinds;
  for (const std::string& name : names) kinds.push_back(KindOf(File(name)));

  const std::vector<std::string> cases[] = {
      {"decode", File("clip.avi"), "-o", File("null"), "--format", "y4m"},
      {"decode", File("clip.avi"), "-o", File("to-null.y4m")},
      {"decode", File("clip.avi"), "-o", File("to-null.rgb")},
      {"decode", File("clip.avi"), "-o", File("to-null.bmp"), "--frame", "1"},
      {"decode", File("clip.avi"), "-o", File("to-null.avi")},
      {"decode", File("clip.avi"), "-o", File("to-link.avi")},
      {"encode", File("rgb.avi"), "-o", File("to-link.avi")},
      {"encode", File("clip.y4m"), "-o", File("to-null.avi")},
      {"frame", "encode", "--variant", "packed", File("picture.bmp"), File("null")},
  };
  WriteFileAtomically(File("picture.bmp"), SerializeBmp(PatternBitmap(16, 8, 24)));
  for (const std::vector<std::string>& base : cases) {
    // A device needs no --force, and with it the node must not be replaced either, so both ways
    // have the same expected result.
    for (const bool force : {false, true}) {
      std::vector<std::string> args = base;
      if (force) args.push_back("--force");
      if (args[0] != "frame") args.push_back("--quiet");
      const ToolRun run = RunWith(args);
      EXPECT_EQ(run.status, 0) << CommandText(args) << run.err;
      std::vector<std::string> now = folder_.Names();
      // picture.bmp was made after the names were listed, so it is taken out before the
      // comparison.
      std::erase(now, "picture.bmp");
      EXPECT_EQ(now, names) << CommandText(args) << ": nothing made beside them";
      for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(KindOf(File(names[i])), kinds[i]) << CommandText(args) << ": " << names[i];
    }
  }
}

TEST_F(SpecialFilesTest, AFifoTakesAStreamAndRefusesAFileThatGoesBack) {
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0644), 0);
  for (const bool force : {false, true}) {
    // The reader is started before the run, since opening a FIFO for writing waits, or fails,
    // while nobody reads. Each round has a new one, as a reader ends with its stream.
    FifoReader reader(File("fifo"));
    std::vector<std::string> args = {"decode", File("clip.avi"), "-o", File("fifo"), "--format", "y4m", "--quiet"};
    if (force) args.push_back("--force");
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(reader.Bytes(), ReadText(File("clip.y4m"))) << CommandText(args);
    EXPECT_TRUE(S_ISFIFO(KindOf(File("fifo")).type)) << CommandText(args);
  }
  // A link to a pipe in /proc/self/fd, which names no file: opened through.
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  // /proc/self is the process that opens the link, so this number leads to the pipe only for code
  // running in the test's own process.
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), File("to-pipe.y4m"));
  std::string piped;
  // Drains the pipe while the run writes. Without it, a stream larger than the pipe's buffer would
  // block the run for good.
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t got; (got = ::read(ends[0], chunk, sizeof chunk)) > 0;) piped.append(chunk, static_cast<size_t>(got));
  });
  const ToolRun toPipe = RunWith({"decode", File("clip.avi"), "-o", File("to-pipe.y4m"), "--quiet"});
  ::close(ends[1]);
  // The reader sees the end only when every write end is closed, so the test's own is closed
  // before the join; `piped` may be read only after it.
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(toPipe.status, 0) << toPipe.err;
  EXPECT_EQ(piped, ReadText(File("clip.y4m")));
  EXPECT_TRUE(std::filesystem::is_symlink(File("to-pipe.y4m")));
  // No reader: refused before the FIFO is opened, so nothing waits for one.
  ASSERT_EQ(::mkfifo(File("fifo.avi").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo(File("fifo.wav").c_str(), 0644), 0);
  const struct {
    std::vector<std::string> args;
    std::string output;
  } goBack[] = {
      {{"decode", File("clip.avi"), "-o", File("fifo.avi"), "--force"}, File("fifo.avi")},
      {{"encode", File("rgb.avi"), "-o", File("fifo.avi")}, File("fifo.avi")},
      // The sound comes after the frames; refused before them.
      {{"decode", File("clip.avi"), "-o", File("out.avi"), "--audio", File("fifo.wav")}, File("fifo.wav")},
  };
  for (const auto& c : goBack) {
    const ToolRun run = RunWith(c.args);
    EXPECT_FALSE(std::filesystem::exists(File("out.avi"))) << CommandText(c.args);
    EXPECT_EQ(run.status, 1) << CommandText(c.args);
    EXPECT_EQ(run.err, "vavirave: " + c.output +
                           ": is a FIFO: this file is completed by going back to its start, "
                           "which a stream cannot take; nothing written\n");
    EXPECT_TRUE(S_ISFIFO(KindOf(c.output).type));
  }
}

TEST_F(SpecialFilesTest, ALinkIsFollowedOnlyWithForceAndTheFileItNamesIsReplaced) {
  std::filesystem::create_directory(File("sub"));
  WriteFileAtomically(File("real.bmp"), std::vector<uint8_t>{'k', 'e', 'e', 'p'});
  // A relative target counts from the link's own folder: ../real.bmp seen from sub is real.bmp in
  // the test's folder. chain.bmp gets there in two steps, through sub/link.bmp.
  std::filesystem::create_symlink("../real.bmp", File("sub/link.bmp"));
  std::filesystem::create_symlink("sub/link.bmp", File("chain.bmp"));
  std::filesystem::create_symlink("made.bmp", File("dangling.bmp"));
  // The expected picture comes from a decode to a plain name. The lambda returns a value, so it
  // uses EXPECT: ASSERT works only in functions returning void.
  const Bitmap frame1 = ParseBmp([&] {
    EXPECT_EQ(RunWith({"decode", File("clip.avi"), "-o", File("frame1.bmp"), "--frame", "1"}).status, 0);
    return ReadFileBytes(File("frame1.bmp"));
  }());
  const struct Case {
    std::string output;
    std::string refusal;  // without --force
    std::string written;  // with it
  } cases[] = {
      {File("sub/link.bmp"), "exists already; --force replaces it", File("real.bmp")},
      {File("chain.bmp"), "exists already; --force replaces it", File("real.bmp")},
      {File("dangling.bmp"),
       "is a symbolic link to '" + File("made.bmp") + "', which does not exist; --force writes the file it names",
       File("made.bmp")},
  };
  for (const Case& c : cases) {
    // Each case starts afresh: the forced run of an earlier one has put a picture into real.bmp,
    // and made.bmp must be absent for dangling.bmp to dangle.
    WriteFileAtomically(File("real.bmp"), std::vector<uint8_t>{'k', 'e', 'e', 'p'});
    std::filesystem::remove(File("made.bmp"));
    const std::vector<std::string> args = {"decode", File("clip.avi"), "-o", c.output, "--frame", "1"};
    const ToolRun refused = RunWith(args);
    EXPECT_EQ(refused.status, 1) << c.output;
    EXPECT_EQ(refused.err, "vavirave: " + c.output + ": " + c.refusal + "\n");
    EXPECT_EQ(ReadText(File("real.bmp")), "keep") << c.output;
    EXPECT_FALSE(std::filesystem::exists(File("made.bmp"))) << c.output;

    std::vector<std::string> forced = args;
    forced.push_back("--force");
    const ToolRun run = RunWith(forced);
    EXPECT_EQ(run.status, 0) << c.output << ": " << run.err;
    EXPECT_EQ(ParseBmp(ReadFileBytes(c.written)).pixels, frame1.pixels) << c.output;
    EXPECT_TRUE(std::filesystem::is_symlink(c.output)) << c.output << ": the link stays";
  }
  // The full listing would show a temporary file left beside the outputs. made.bmp is there from
  // the last case's forced run.
  EXPECT_EQ(folder_.Names(),
            (std::vector<std::string>{"chain.bmp", "clip.avi", "clip.y4m", "dangling.bmp", "frame1.bmp", "made.bmp",
                                      "real.bmp", "rgb.avi", "sub", "windows"}));
}

TEST_F(SpecialFilesTest, ASocketOrAFolderIsNeverWrittenAndABlockDeviceOnlyWithForce) {
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = File("socket.y4m");
  // Strictly less, so that a zero byte stays after the copied path in the zeroed `sun_path`.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_directory(File("folder.y4m"));
  // A major number no driver has here: the test never writes to a real disk.
  constexpr unsigned kNoDriver = 240;
  // The node can be made though no driver answers for it; opening it then fails, which is the
  // message the forced case expects. The unforced case must be refused earlier, with a message of
  // its own.
  const bool block = MakeNode("disk.y4m", S_IFBLK, kNoDriver, 0);
  const struct Case {
    std::string output;
    bool force;
    std::string message;
  } cases[] = {
      {socketPath, true, "is a socket, which is not written as a file"},
      {File("folder.y4m"), true, "is a folder"},
      {File("disk.y4m"), false, "is a block device; --force writes over what it stores"},
      {File("disk.y4m"), true, "cannot open: No such device or address"},
  };
  for (const Case& c : cases) {
    if (!block && c.output == File("disk.y4m")) continue;
    const FileKind before = KindOf(c.output);
    std::vector<std::string> args = {"decode", File("clip.avi"), "-o", c.output};
    if (c.force) args.push_back("--force");
    const ToolRun run = RunWith(args);
    EXPECT_EQ(run.status, 1) << CommandText(args);
    EXPECT_EQ(run.err, "vavirave: " + c.output + ": " + c.message + "\n");
    EXPECT_EQ(KindOf(c.output), before) << c.output;
  }
  ::close(sock);
  // Skips only at the end, so the socket and the folder have been checked by then, and the report
  // still tells what was left out.
  if (!block) GTEST_SKIP() << "mknod is not permitted here: the block device was not tried";
}

// Inputs that would block or never end: each is refused at once, in a
// process of its own, so that a run that hangs fails instead of stalling.
TEST_F(SpecialFilesTest, InputsThatAreNotFilesAreRefusedAtOnce) {
  if (!std::filesystem::exists(ToolProgram())) GTEST_SKIP() << ToolProgram() << " is not built";
  // Nobody opens the other end of these, so a plain open for reading would wait without end. The
  // name without an extension checks that encode doesn't depend on one to notice the FIFO.
  for (const char* name : {"f.avi", "f.png", "f.bmp", "stream"}) ASSERT_EQ(::mkfifo(File(name).c_str(), 0644), 0);
  // One flag stands for both nodes: if either can't be made, both device cases are left out.
  const bool devices =
      MakeNode("zero", S_IFCHR, kMemoryDevices, kZero) && MakeNode("urandom.png", S_IFCHR, kMemoryDevices, kUrandom);
  const std::string streamHint =
      ", not a regular file: pictures and AVI files are read from files, a Y4M stream from a .y4m name or standard "
      "input (-)";
  const struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"info", File("f.avi")}, File("f.avi") + ": is a FIFO, not a regular file"},
      {{"decode", File("f.avi"), "-o", File("out.avi")}, File("f.avi") + ": is a FIFO, not a regular file"},
      {{"encode", File("f.avi"), "-o", File("out.avi")}, File("f.avi") + ": is a FIFO" + streamHint},
      {{"encode", File("f.png"), "-o", File("out.avi")}, File("f.png") + ": is a FIFO" + streamHint},
      {{"encode", File("stream"), "-o", File("out.avi")}, File("stream") + ": is a FIFO" + streamHint},
      {{"frame", "encode", "--variant", "packed", File("f.bmp"), File("out.frame")},
       File("f.bmp") + ": is a FIFO, not a regular file"},
      {{"encode", File("zero"), "-o", File("out.avi")}, File("zero") + ": is a character device" + streamHint},
      {{"encode", File("urandom.png"), "-o", File("out.avi")},
       File("urandom.png") + ": is a character device" + streamHint},
  };
  for (const Case& c : cases) {
    if (!devices && c.message.find("device") != std::string::npos) continue;
    ToolProcess tool(c.args, File("windows"), File("errors"));
    EXPECT_EQ(tool.WaitAtMost(std::chrono::seconds(20)), 1) << CommandText(c.args) << ReadText(File("errors"));
    EXPECT_EQ(ReadText(File("errors")), "vavirave: " + c.message + "\n") << CommandText(c.args);
    EXPECT_FALSE(std::filesystem::exists(File("out.avi"))) << CommandText(c.args);
    EXPECT_FALSE(std::filesystem::exists(File("out.frame"))) << CommandText(c.args);
  }
  if (!devices) GTEST_SKIP() << "mknod is not permitted here: the device inputs were not tried";
}

TEST_F(SpecialFilesTest, AY4mFifoIsReadAsAStream) {
  ASSERT_EQ(::mkfifo(File("in.y4m").c_str(), 0644), 0);
  const ToolRun fromFile = RunWith({"encode", File("clip.y4m"), "-o", File("file.avi"), "--quiet"});
  ASSERT_EQ(fromFile.status, 0) << fromFile.err;
  ToolRun run{};
  {
    // The writer waits on its own thread until the run opens the FIFO. The scope's end stops and
    // joins it before the results are checked, even if the run never opened it; `run` is declared
    // outside to outlive it.
    FifoWriter writer(File("in.y4m"), ReadText(File("clip.y4m")));
    run = RunWith({"encode", File("in.y4m"), "-o", File("fifo.avi"), "--quiet"});
  }
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadAvi(File("fifo.avi")).frames, ReadAvi(File("file.avi")).frames);
}

// Standard output has no free space to measure; a file in the same small
// file system is still measured. A private tmpfs, in a mount namespace of
// the run's own, is the small file system.
TEST_F(SpecialFilesTest, StandardOutputIsNotMeasuredForFreeSpace) {
  if (!std::filesystem::exists(ToolProgram())) GTEST_SKIP() << ToolProgram() << " is not built";
  if (!HaveProgram("unshare")) GTEST_SKIP() << "no unshare";
  WriteRgbAvi(File("big-rgb.avi"), TestClip(320, 240, 8));
  ASSERT_EQ(RunWith({"encode", File("big-rgb.avi"), "-o", File("big.avi"), "--quiet"}).status, 0);
  std::filesystem::create_directory(File("small"));
  // The paths are quoted here for the inner shell; the whole script is quoted once more as the
  // single argument of sh -c.
  const std::string tool = "VAVIRAVE_WINDIR=" + ShellWord(File("windows")) + " " + ShellWord(ToolProgram().string()) +
                           " decode --quiet " + ShellWord(File("big.avi"));
  // Prints three lines: the byte count of the stream sent to standard output, the second run's
  // message, brought over from standard error, and that run's exit status. Both runs have the
  // small file system as working folder, so big.y4m would land in it.
  const std::string script = "mount -t tmpfs -o size=1m vavirave-test " + ShellWord(File("small")) +
                             " || exit 99; cd " + ShellWord(File("small")) + " && { " + tool + " -o - | wc -c; " +
                             tool + " -o big.y4m 2>&1; echo $?; }";
  // Private propagation keeps the mount from showing outside the new namespace, and it goes when
  // the last process there ends.
  const ShellRun run = Shell("unshare --mount --propagation private sh -c " + ShellWord(script) + " 2>/dev/null");
  // A failed unshare or mount gives a status other than 0 and prints nothing. Once anything was
  // printed, the runs took place and are judged below.
  if (run.status != 0 && run.out.empty()) GTEST_SKIP() << "no private tmpfs can be mounted here";
  // 6 + 320 * 240 * 3 / 2 is 115206 bytes a frame, so the eight frames make 921648. The count must
  // be greater than that, as the stream's header line comes before them.
  const size_t frameBytes = 6 + 320 * 240 * 3 / 2;  // "FRAME\n" and 4:2:0 planes
  std::istringstream lines(run.out);
  size_t streamed = 0;
  std::string refusal, status;
  lines >> streamed;
  // Drops the newline that >> leaves after the number; otherwise getline would read an empty
  // refusal, and the message would land in `status`.
  lines.ignore();
  std::getline(lines, refusal);
  std::getline(lines, status);
  EXPECT_GT(streamed, 8 * frameBytes) << run.out;
  EXPECT_NE(refusal.find("big.y4m: needs "), std::string::npos) << run.out;
  EXPECT_NE(refusal.find("free; nothing written"), std::string::npos) << run.out;
  EXPECT_EQ(status, "1") << run.out;
}

}  // namespace
