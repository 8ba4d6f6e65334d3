// What a player shows: playbin with ximagesink, on an X server of the
// test's own (Xvfb), paused on a frame; the window shows that frame of the
// tool's decode, pixel for pixel. VAVIRAVE_GST_SCREENSHOT=file.png keeps a
// picture of the screen (the README's).
#include <gst/video/videooverlay.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "media/image/picture_files.h"
#include "tests/gstreamer/gst_test.h"

// Last: Xlib's macros (None, Status, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Xvfb on the first free display, which it reports itself (-displayfd):
// no display number is fixed between tests.
class XvfbServer {
 public:
  XvfbServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) name_ = ":" + number;
  }
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// The screen as a 24-bit picture.
Bitmap Grab(Display* display, uint16_t width, uint16_t height) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, width, height, AllPlanes, ZPixmap);
  Bitmap picture = MakeBitmap(width, height, 24);
  const size_t stride = DibRowBytes(width, 24);
  for (uint16_t y = 0; y < height; ++y) {
    uint8_t* row = picture.pixels.data() + (height - 1 - y) * stride;
    for (uint16_t x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      row[3 * x] = static_cast<uint8_t>(pixel & 0xFF);
      row[3 * x + 1] = static_cast<uint8_t>(pixel >> 8 & 0xFF);
      row[3 * x + 2] = static_cast<uint8_t>(pixel >> 16 & 0xFF);
    }
  }
  XDestroyImage(image);
  return picture;
}

// `width` x `height` BGR rows (top-down, rows padded to 4) cut from a picture.
std::vector<uint8_t> Cut(const Bitmap& screen, uint16_t left, uint16_t top, uint16_t width, uint16_t height) {
  const size_t from = DibRowBytes(screen.width, 24);
  const size_t to = DibRowBytes(width, 24);
  std::vector<uint8_t> out(to * height);
  for (uint16_t y = 0; y < height; ++y) {
    const uint8_t* row = screen.pixels.data() + (screen.height - 1 - top - y) * from + 3 * left;
    std::copy_n(row, 3 * width, out.begin() + static_cast<ptrdiff_t>(y * to));
  }
  return out;
}

class GstPlayerTest : public GstTest {};

TEST_F(GstPlayerTest, PlaybinWithXimagesinkShowsTheToolsFrame) {
  constexpr uint16_t kWidth = 320;
  constexpr uint16_t kHeight = 240;
  constexpr uint16_t kScreenWidth = 640;
  constexpr uint16_t kScreenHeight = 480;
  constexpr uint16_t kLeft = (kScreenWidth - kWidth) / 2;
  constexpr uint16_t kTop = (kScreenHeight - kHeight) / 2;
  constexpr gint64 kFrame = 7;
  const std::string path = MakeZyuvFile("clip", FormatVariant::Compressed, kWidth, kHeight, 10);
  const auto expected = ToolFrames(path, 24);

  const XvfbServer server;
  ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
  Display* display = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(display, nullptr);
  // The player's window, in the middle of the screen.
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), kLeft, kTop, kWidth, kHeight, 0, 0,
                                            BlackPixel(display, DefaultScreen(display)));
  XMapWindow(display, window);
  XSync(display, False);

  setenv("DISPLAY", server.Name().c_str(), 1);
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  GstElement* sink = gst_element_factory_make("ximagesink", nullptr);
  ASSERT_NE(sink, nullptr) << "ximagesink is not installed (gstreamer1.0-x)";
  gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), window);
  gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
  g_object_set(playbin, "uri", uri, "video-sink", sink, "audio-sink", gst_element_factory_make("fakesink", nullptr),
               nullptr);
  g_free(uri);
  PipelineRun run;
  gst_element_set_state(playbin, GST_STATE_PAUSED);
  EXPECT_TRUE(WaitFor(playbin, GST_MESSAGE_ASYNC_DONE, run));
  EXPECT_TRUE(gst_element_seek_simple(playbin, GST_FORMAT_DEFAULT,
                                      static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), kFrame));
  EXPECT_TRUE(WaitFor(playbin, GST_MESSAGE_ASYNC_DONE, run));
  EXPECT_TRUE(run.errors.empty()) << run.errors.front();

  // The sink draws on its own connection; the picture arrives in a moment.
  Bitmap screen;
  for (int attempt = 0; attempt < 100; ++attempt) {
    screen = Grab(display, kScreenWidth, kScreenHeight);
    if (Cut(screen, kLeft, kTop, kWidth, kHeight) == expected[kFrame]) break;
    g_usleep(20000);
  }
  EXPECT_EQ(Cut(screen, kLeft, kTop, kWidth, kHeight), expected[kFrame]);
  if (const char* keep = std::getenv("VAVIRAVE_GST_SCREENSHOT")) WritePicture(keep, screen);

  gst_element_set_state(playbin, GST_STATE_NULL);
  gst_object_unref(playbin);
  XCloseDisplay(display);
}

}  // namespace
