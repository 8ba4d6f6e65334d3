// The DLL through msvfw32, as a Video for Windows program finds, opens and
// uses a compressor.
#include "win32/tests/wine_codec_tests.h"

#include <algorithm>
#include <cstring>

#include "win32/tests/reference_file.h"
#include "win32/tests/wine_check.h"
#include "win32/tests/wine_vfw.h"

namespace {

// The image size is left at 0, which is allowed for BI_RGB, and the positive height makes the
// picture bottom-up.
struct Rgb24 {
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 64, 48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
};

// The zyuv format the compressor proposes for a 64x48 24-bit picture.
BITMAPINFOHEADER ProposedZyuv() {
  // Zeroed first, so that callers get a defined header even when the proposal fails. They carry on
  // with it, and the test is already marked failed.
  BITMAPINFOHEADER zyuv{};
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS);
  Rgb24 rgb;
  if (ic == nullptr || ICCompressGetFormat(ic, &rgb.header, &zyuv) != ICERR_OK)
    Fail("no zyuv format proposed for 64x48 24-bit");
  if (ic != nullptr) ICClose(ic);
  return zyuv;
}

bool Named(const WCHAR* text, const wchar_t* expected) { return std::wcscmp(text, expected) == 0; }

void DriverIsListedAndOpensInEveryMode() {
  bool listed = false;
  ICINFO info{};
  // ICInfo numbers the installed drivers from 0 and returns FALSE past the last one. Each call
  // overwrites info, so listed has to carry an earlier match along.
  for (DWORD i = 0; ICInfo(ICTYPE_VIDEO, i, &info); ++i) listed = listed || info.fccHandler == kZyuv;
  ExpectTrue(listed, "ICInfo lists no vidc.zyuv");

  const struct {
    DWORD type;
    UINT mode;
    const char* name;
  } opens[] = {{ICTYPE_VIDEO, ICMODE_COMPRESS, "vidc, compress"},
               {ICTYPE_VIDEO, ICMODE_DECOMPRESS, "vidc, decompress"},
               {ICTYPE_VIDEO, ICMODE_FASTDECOMPRESS, "vidc, fast decompress"},
               {ICTYPE_VIDEO, ICMODE_QUERY, "vidc, query"},
               {ICTYPE_VIDEO, ICMODE_DRAW, "vidc, draw"}};
  // Each handle is closed before the next mode is tried, and a mode that fails does not keep the
  // others from being tested.
  for (const auto& open : opens) {
    HIC ic = ICOpen(open.type, kZyuv, open.mode);
    if (ExpectTrue(ic != nullptr, std::string("ICOpen failed: ") + open.name)) ICClose(ic);
  }
}

void GetInfoNamesTheDriver() {
  // The variant is chosen before the open because the module reads its settings when it is loaded.
  UseVariant(2);
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_QUERY);
  if (!ExpectTrue(ic != nullptr, "ICOpen failed")) return;
  ICINFO info;
  // The fill makes a field that the driver leaves unset show up as 0x88 bytes instead of passing
  // for a zero.
  std::memset(&info, 0x88, sizeof info);
  // ICGetInfo answers with the number of bytes it filled in, here the whole structure.
  ExpectEq(ICGetInfo(ic, &info, sizeof info), static_cast<LRESULT>(sizeof(ICINFO)), "ICGetInfo");
  // Six DWORDs make 24 bytes, and names of 16, 128 and 128 two-byte characters make 544, together
  // 568. A different packing or character width in the headers would show here.
  ExpectEq(sizeof(ICINFO), size_t{568}, "size of the Win32 ICINFO");
  ExpectEq(info.dwSize, DWORD{sizeof(ICINFO)}, "dwSize");
  ExpectEq(info.fccType, DWORD{ICTYPE_VIDEO}, "fccType");
  ExpectEq(info.fccHandler, kZyuv, "fccHandler");
  ExpectEq(info.dwVersion, DWORD{0x20000}, "dwVersion");
  ExpectEq(info.dwVersionICM, DWORD{ICVERSION}, "dwVersionICM");
  // No setting made yet: overlay playback is on, though no board exists.
  ExpectEq(info.dwFlags, DWORD{VIDCF_DRAW}, "dwFlags");
  ExpectTrue(Named(info.szName, L"VAVIRAVE.DRV"), "szName is not VAVIRAVE.DRV");
  ExpectTrue(Named(info.szDescription, L"Arvant Video Compressor"), "szDescription is not Arvant Video Compressor");
  // One byte less than the structure must give 0, not a partly filled block.
  ExpectEq(ICGetInfo(ic, &info, sizeof info - 1), LRESULT{0}, "ICGetInfo into a short block");
  ICClose(ic);
}

void StateAndQueries() {
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS);
  if (!ExpectTrue(ic != nullptr, "ICOpen failed")) return;
  uint8_t state[16];
  // The buffer is twice the size of the state, so the fill behind the first eight bytes shows
  // whether the driver writes past what it reports.
  std::memset(state, 0x88, sizeof state);
  ExpectEq(ICGetStateSize(ic), DWORD{8}, "ICGetStateSize");
  ExpectEq(ICGetState(ic, state, sizeof state), LRESULT{8}, "ICGetState");
  // A fresh state is the four characters and four zero bytes; the other eight bytes must still
  // hold the fill.
  const uint8_t fresh[16] = {'z', 'y', 'u', 'v', 0, 0, 0, 0, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88};
  ExpectTrue(std::memcmp(state, fresh, sizeof state) == 0, "ICGetState of a fresh instance");

  // The query forms: a full-width -1 from the ICM macros, and a 32-bit one.
  ExpectTrue(ICQueryConfigure(ic), "ICQueryConfigure");
  ExpectTrue(ICQueryAbout(ic), "ICQueryAbout");
  // Where a message parameter has 64 bits, 0xFFFFFFFF is a large positive number and not -1, so
  // the driver has to recognise both forms as a query. ICERR_OK here means that the dialog is
  // offered.
  ExpectEq(ICSendMessage(ic, ICM_CONFIGURE, 0xFFFFFFFFu, 0), ICERR_OK, "ICM_CONFIGURE with a 32-bit -1");
  ExpectEq(ICSendMessage(ic, ICM_ABOUT, 0xFFFFFFFFu, 0), ICERR_OK, "ICM_ABOUT with a 32-bit -1");

  // No Begin was sent to this instance, so both End calls must report an error rather than succeed
  // quietly.
  ExpectEq(ICCompressEnd(ic), ICERR_ERROR, "ICCompressEnd without a sequence");
  ExpectEq(ICDecompressEnd(ic), ICERR_ERROR, "ICDecompressEnd without a sequence");
  ExpectEq(ICSendMessage(ic, ICM_GETQUALITY, 0, 0), ICERR_UNSUPPORTED, "ICM_GETQUALITY");
  ICClose(ic);
}

// Every case in every variant, byte for byte as the hosted build codes it.
// The variant is read at load, and the DLL is unloaded with its last close,
// so each open below starts a fresh module.
void FramesMatchTheHostedBuild() {
  std::vector<uint8_t> file;
  if (!ExpectTrue(ReadWholeFile(Options().referenceFile.c_str(), file),
                  "cannot read the reference file " + Options().referenceFile))
    return;
  ReferenceReader reference(std::move(file));
  // Cases outside and variants inside, the order in which reference_frames writes its records. The
  // records have no names, so a change of order in one program would compare the wrong frames in
  // the other.
  for (const FrameCase& c : kFrameCases) {
    for (int variant = 0; variant < kVariantCount; ++variant) {
      const std::string name = Describe(c, variant);
      CodedFrame expected;
      // The record is read before the driver is opened. A variant that then fails can be skipped
      // with continue, and the next one still finds its own record. With the file at its end
      // nothing is left to compare, so the test stops.
      if (!ExpectTrue(reference.Next(expected), "the reference file ends before " + name)) return;
      UseVariant(variant);
      MsvfwCodec codec{ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS)};
      if (!ExpectTrue(codec.ic != nullptr, name + ": ICOpen failed")) continue;
      const CodedFrame coded = CodeFrame<BITMAPINFOHEADER>(codec, c);
      // Closed before the result is looked at, so that a failed variant does not keep the DLL
      // loaded with its old setting into the next pass.
      ICClose(codec.ic);
      if (!ExpectTrue(coded.failure.empty(), name + ": " + coded.failure)) continue;
      ExpectSameBytes(coded.compressedHeader, expected.compressedHeader, name + ", zyuv header");
      ExpectSameBytes(coded.compressed, expected.compressed, name + ", zyuv frame");
      ExpectSameBytes(coded.decompressedHeader, expected.decompressedHeader, name + ", RGB header");
      ExpectSameBytes(coded.decompressed, expected.decompressed, name + ", RGB frame");
    }
  }
  // Leaves the Compressed variant set for the tests that follow in kTests.
  UseVariant(2);
}

// A program may ask for the frame size before it has an output header, and
// may decompress in a begun sequence without one. A Compressed frame is
// decoded at its own size; the other two need the header and are refused
// with the bitmap untouched.
void NullOutputHeadersAreAnswered() {
  Rgb24 rgb;
  // A row of 64 pixels at 3 bytes is 192 bytes, already a multiple of four, so the picture takes
  // 192 * 48 = 9216 bytes.
  std::vector<uint8_t> pixels(DibStride(rgb.header.biWidth, 24) * static_cast<uint32_t>(rgb.header.biHeight));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = PictureByte(i, DibStride(rgb.header.biWidth, 24));
  for (int variant = 0; variant < kVariantCount; ++variant) {
    const std::string name = kVariantNames[variant];
    UseVariant(variant);
    HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS);
    if (!ExpectTrue(ic != nullptr, name + ": ICOpen failed")) continue;
    BITMAPINFOHEADER zyuv{};
    ExpectEq(ICCompressGetFormat(ic, &rgb.header, &zyuv), ICERR_OK, name + ": ICCompressGetFormat");
    // The size macro answers a DWORD in one set of headers and an LRESULT in the other.
    const LRESULT size = static_cast<LRESULT>(ICCompressGetSize(ic, &rgb.header, &zyuv));
    // The size must not depend on the output header: a null one has to give the same number as the
    // header the driver just proposed.
    ExpectEq(static_cast<LRESULT>(ICCompressGetSize(ic, &rgb.header, nullptr)), size,
             name + ": ICCompressGetSize without an output header");
    // The driver's own answer sizes the buffer, so a size that is too small would let ICCompress
    // write past the end of it.
    std::vector<uint8_t> frame(static_cast<size_t>(size));
    DWORD ckid = 0;
    DWORD flags = 0;
    ExpectEq(static_cast<LRESULT>(ICCompress(ic, 0, &zyuv, frame.data(), &rgb.header, pixels.data(), &ckid, &flags, 0,
                                             0, 0, nullptr, nullptr)),
             static_cast<LRESULT>(ICERR_OK), name + ": ICCompress");
    BITMAPINFOHEADER out{};
    ExpectEq(ICDecompressGetFormat(ic, &zyuv, &out), ICERR_OK, name + ": ICDecompressGetFormat");
    // The sequence is begun once, without an output header, and both decompress calls below run
    // inside it.
    ExpectEq(ICDecompressBegin(ic, &zyuv, nullptr), ICERR_OK, name + ": ICDecompressBegin without an output header");
    // Both bitmaps start as copies of this one, filled with kSentinel, so a later comparison with
    // it shows whether a call wrote anything that changed a byte.
    const std::vector<uint8_t> untouched(out.biSizeImage, kSentinel);
    std::vector<uint8_t> withHeader = untouched;
    std::vector<uint8_t> without = untouched;
    ICDECOMPRESS decompress{};
    decompress.lpbiInput = &zyuv;
    decompress.lpInput = frame.data();
    decompress.lpbiOutput = &out;
    decompress.lpOutput = withHeader.data();
    // The message is sent directly with one ICDECOMPRESS block, so the two calls differ in the
    // output header and the output buffer and in nothing else. This first result is the one that
    // the second is measured against.
    ExpectEq(ICSendMessage(ic, ICM_DECOMPRESS, reinterpret_cast<DWORD_PTR>(&decompress), sizeof decompress), ICERR_OK,
             name + ": ICM_DECOMPRESS");
    decompress.lpbiOutput = nullptr;
    decompress.lpOutput = without.data();
    // Index 2 is the Compressed variant, the one that can be decoded without an output header.
    const bool compressed = variant == 2;
    ExpectEq(ICSendMessage(ic, ICM_DECOMPRESS, reinterpret_cast<DWORD_PTR>(&decompress), sizeof decompress),
             compressed ? ICERR_OK : ICERR_BADPARAM, name + ": ICM_DECOMPRESS without an output header");
    // For variant 2 the two bitmaps must be equal; for 0 and 1 the second must still be the
    // sentinel fill from end to end.
    ExpectTrue(without == (compressed ? withHeader : untouched),
               name + (compressed ? ": not decoded as with a header" : ": the bitmap was touched"));
    ICClose(ic);
  }
  UseVariant(2);
}

void ModuleLivesFromFirstOpenToLastClose() {
  // This holds only while no handle from an earlier test is open, since the tests of the table
  // share one process. A test that leaks a handle makes this one fail.
  ExpectTrue(!DriverLoaded(), "the DLL is loaded before any open");
  HIC first = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_COMPRESS);
  HIC second = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_DECOMPRESS);
  if (!ExpectTrue(first != nullptr && second != nullptr, "ICOpen failed")) return;
  ExpectTrue(DriverLoaded(), "the DLL is not loaded while open");
  // Eight bytes, the size that ICGetStateSize reports, with a text that differs from the fresh
  // state.
  uint8_t changed[8] = {'s', 'a', 'v', 'e', 'd', 0, 0, 0};
  ExpectEq(ICSetState(first, changed, sizeof changed), LRESULT{8}, "ICSetState");
  uint8_t other[8] = {};
  ICGetState(second, other, sizeof other);
  // memcmp over eight bytes also checks the four zeros, where a string comparison would stop at
  // the first. The second instance was opened before the change, so the state has to be kept for
  // each instance.
  ExpectTrue(std::memcmp(other, "zyuv\0\0\0\0", 8) == 0, "the state of one instance changed another's");
  ICClose(first);
  // The handle opened first is closed first: the DLL must stay for the second, whichever instance
  // caused it to be loaded.
  ExpectTrue(DriverLoaded(), "the DLL is unloaded while an instance is open");
  ICClose(second);
  ExpectTrue(!DriverLoaded(), "the DLL stays loaded after the last close");
}

void LocateAndDisplayFormatFindTheDriver() {
  BITMAPINFOHEADER zyuv = ProposedZyuv();
  // Handler 0 names no driver, so msvfw32 has to find one that accepts the format. Another
  // decompressor could answer, which is why ICGetInfo is asked who it is.
  HIC ic = ICLocate(ICTYPE_VIDEO, 0, &zyuv, nullptr, ICMODE_DECOMPRESS);
  if (ExpectTrue(ic != nullptr, "ICLocate finds no decompressor for zyuv")) {
    ICINFO info{};
    ICGetInfo(ic, &info, sizeof info);
    ExpectEq(info.fccHandler, kZyuv, "ICLocate's decompressor");
    ICClose(ic);
  }
  Rgb24 rgb;
  // Here the handler is named, so the question is just whether the driver accepts 24-bit RGB as
  // input for compression.
  ic = ICLocate(ICTYPE_VIDEO, kZyuv, &rgb.header, nullptr, ICMODE_COMPRESS);
  if (ExpectTrue(ic != nullptr, "ICLocate finds no zyuv compressor for 24-bit RGB")) ICClose(ic);

  BITMAPINFOHEADER display{};
  // With a null handle the function looks for a decompressor itself and returns it open, so it
  // must be closed here. The zeros for depth and size leave the choice to the function, and the
  // result must keep the 64x48 of the source.
  ic = ICGetDisplayFormat(nullptr, &zyuv, &display, 0, 0, 0);
  if (!ExpectTrue(ic != nullptr, "ICGetDisplayFormat finds no decompressor for zyuv")) return;
  ExpectEq(display.biCompression, DWORD{BI_RGB}, "display format's biCompression");
  ExpectEq(display.biBitCount, WORD{16}, "display format's biBitCount");
  ExpectEq(display.biWidth, LONG{64}, "display format's biWidth");
  ExpectEq(display.biHeight, LONG{48}, "display format's biHeight");
  ICClose(ic);
}

// Without the board the driver offers to draw until a draw sequence finds
// the board absent; from then on the module refuses every draw format and
// no longer announces drawing. msvfw32 opens a draw handler under 'vidc'
// (a 'vids' lookup falls back to it).
void DrawingStopsWhenTheBoardIsFoundAbsent() {
  BITMAPINFOHEADER zyuv = ProposedZyuv();
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_DRAW);
  if (!ExpectTrue(ic != nullptr, "ICOpen for drawing failed")) return;
  // ic stays open up to the failed begin and the checks after it. That keeps the module loaded,
  // and with it what the begin finds out about the board.
  ExpectEq(ICDrawQuery(ic, &zyuv), ICERR_OK, "ICDrawQuery before any draw sequence");
  HIC located = ICLocate(streamtypeVIDEO, kZyuv, &zyuv, nullptr, ICMODE_DRAW);
  if (ExpectTrue(located != nullptr, "ICLocate finds no draw handler for zyuv")) ICClose(located);

  // ICDrawBegin hands the driver's 32-bit result back as a DWORD.
  ExpectEq(static_cast<LONG>(ICDrawBegin(ic, 0, nullptr, nullptr, nullptr, 0, 0, 64, 48, &zyuv, 0, 0, 64, 48, 1, 15)),
           ICERR_BADFORMAT, "ICDrawBegin without the board");
  // The same query on the same handle was accepted before the begin, so the changed answer comes
  // from what the begin left behind.
  ExpectEq(ICDrawQuery(ic, &zyuv), ICERR_BADFORMAT, "ICDrawQuery after the failed begin");
  ICINFO info{};
  ICGetInfo(ic, &info, sizeof info);
  // GetInfoNamesTheDriver expects VIDCF_DRAW here on a module where no draw sequence was tried;
  // after the failed begin the flag must be gone.
  ExpectEq(info.dwFlags, DWORD{0}, "dwFlags after the failed begin");
  located = ICLocate(streamtypeVIDEO, kZyuv, &zyuv, nullptr, ICMODE_DRAW);
  ExpectTrue(located == nullptr, "ICLocate still finds a draw handler");
  if (located != nullptr) ICClose(located);
  // This has to be the last open handle. If another kept the DLL loaded, the open below would meet
  // the same module, which still refuses to draw.
  ICClose(ic);

  // A fresh load reads the setting again.
  ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_DRAW);
  if (!ExpectTrue(ic != nullptr, "ICOpen after the close failed")) return;
  ExpectEq(ICDrawQuery(ic, &zyuv), ICERR_OK, "ICDrawQuery after the DLL was loaded again");
  ICClose(ic);
}

// Programs call the driver from several threads (a player's decoding
// thread beside the window's), while the driver's buffers and tables are
// shared by all instances: each thread's End releases them under the other's
// frames. Every frame must still come out right.
struct DecodingThread {
  // Shared by both threads and only read by them; it must outlive them.
  const CodedFrame* expected;
  int wrongFrames = 0;
  // The result of the first call that failed, -1 if the driver could not be opened, or 0 when no
  // call failed.
  long failedCall = 0;
};

// For each thread, so a full run decodes 600 frames. The number gives the two sequences many
// chances to overlap.
constexpr int kConcurrentFrames = 300;

// Reports through its own DecodingThread and does not call Fail, because the harness collects
// messages in one string without a lock. The main thread reads the results once both threads have
// ended.
DWORD WINAPI DecodeRepeatedly(void* param) {
  auto& work = *static_cast<DecodingThread*>(param);
  HIC ic = ICOpen(ICTYPE_VIDEO, kZyuv, ICMODE_DECOMPRESS);
  if (ic == nullptr) {
    work.failedCall = -1;
    return 0;
  }
  BITMAPINFOHEADER zyuv;
  BITMAPINFOHEADER rgb;
  // The reference keeps headers as plain bytes, so they are copied into real structures before the
  // driver gets pointers to them.
  std::memcpy(&zyuv, work.expected->compressedHeader.data(), sizeof zyuv);
  std::memcpy(&rgb, work.expected->decompressedHeader.data(), sizeof rgb);
  // A copy for each thread, as ICDecompress takes a pointer to writable data while expected is
  // const and shared.
  std::vector<uint8_t> compressed = work.expected->compressed;
  std::vector<uint8_t> out(work.expected->decompressed.size());
  for (int frame = 0; frame < kConcurrentFrames && work.failedCall == 0; ++frame) {
    // Filled again for each frame; otherwise a decode that wrote nothing would pass with the
    // pixels of the frame before.
    std::fill(out.begin(), out.end(), kSentinel);
    // Begin and End surround every single frame, so the shared buffers are set up and released
    // over and over while the other thread may be decoding. One Begin for the whole loop would
    // hardly test that.
    const LRESULT begun = ICDecompressBegin(ic, &zyuv, &rgb);
    const LRESULT decoded = ICDecompress(ic, 0, &zyuv, compressed.data(), &rgb, out.data());
    const LRESULT ended = ICDecompressEnd(ic);
    // The earliest failing call is the one recorded: if Begin fails, its code is kept even though
    // the two later calls may fail as well. The loop condition then ends the run.
    if (begun != ICERR_OK || decoded != ICERR_OK || ended != ICERR_OK)
      work.failedCall = static_cast<long>(begun != ICERR_OK ? begun : decoded != ICERR_OK ? decoded : ended);
    if (out != work.expected->decompressed) ++work.wrongFrames;
  }
  ICClose(ic);
  return 0;
}

void TwoThreadsDecompressAtOnce() {
  std::vector<uint8_t> file;
  if (!ExpectTrue(ReadWholeFile(Options().referenceFile.c_str(), file), "cannot read the reference file")) return;
  ReferenceReader reference(std::move(file));
  CodedFrame expected;
  // The first case in the Compressed variant, the third record.
  for (int i = 0; i < kVariantCount; ++i) reference.Next(expected);
  // The counters keep their defaults of 0. Each thread gets its own element, so the two never
  // write to the same one.
  DecodingThread work[2] = {{&expected}, {&expected}};
  HANDLE threads[2];
  for (int i = 0; i < 2; ++i) threads[i] = CreateThread(nullptr, 0, DecodeRepeatedly, &work[i], 0, nullptr);
  // Waits without a limit for both threads, since work and expected live on this stack frame and
  // must not go away while a thread uses them.
  WaitForMultipleObjects(2, threads, TRUE, INFINITE);
  for (int i = 0; i < 2; ++i) {
    CloseHandle(threads[i]);
    const std::string name = "thread " + std::to_string(i);
    ExpectEq(work[i].failedCall, 0L, name + ": a failed call");
    ExpectEq(work[i].wrongFrames, 0, name + ": wrong frames out of " + std::to_string(kConcurrentFrames));
  }
}

// The tests run in this order in one process. Those that go through the variants set variant 2
// again at their end, which the later ones take over when they open the driver.
constexpr WineTest kTests[] = {
    {"DriverIsListedAndOpensInEveryMode", DriverIsListedAndOpensInEveryMode},
    {"GetInfoNamesTheDriver", GetInfoNamesTheDriver},
    {"StateAndQueries", StateAndQueries},
    {"ModuleLivesFromFirstOpenToLastClose", ModuleLivesFromFirstOpenToLastClose},
    {"NullOutputHeadersAreAnswered", NullOutputHeadersAreAnswered},
    {"FramesMatchTheHostedBuild", FramesMatchTheHostedBuild},
    {"LocateAndDisplayFormatFindTheDriver", LocateAndDisplayFormatFindTheDriver},
    {"DrawingStopsWhenTheBoardIsFoundAbsent", DrawingStopsWhenTheBoardIsFoundAbsent},
    {"TwoThreadsDecompressAtOnce", TwoThreadsDecompressAtOnce},
};

}  // namespace

// Returns 0 if no test failed and 1 otherwise, fit to be used as the exit status.
int RunCodecTests(const WineTestOptions& options) {
  return RunWineTests(kTests, sizeof kTests / sizeof kTests[0], options);
}
