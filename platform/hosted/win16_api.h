// The Windows 3.1 and Video for Windows interface as the hosted platform
// offers it: the names, widths and field orders of the 16-bit system, with
// native pointers for far pointers and pointer-sized message parameters.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---- Types ----------------------------------------------------------------
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint16_t;
using BOOL = int;
using DWORD_PTR = uintptr_t;
using LPARAM = intptr_t;
using WPARAM = uint16_t;
using LRESULT = intptr_t;
using LPVOID = void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPDWORD = DWORD*;
using FOURCC = DWORD;

// Handles are the 16-bit values of the 16-bit system.
using HANDLE = uint16_t;
using HINSTANCE = uint16_t;
using HMODULE = uint16_t;
using HWND = uint16_t;
using HDC = uint16_t;
using HBRUSH = uint16_t;
using HPALETTE = uint16_t;
using HGDIOBJ = uint16_t;
using HDRVR = uint16_t;
using HIC = uint16_t;
using HGLOBAL = uint16_t;
using HLOCAL = uint16_t;

// A window handle carried in a message parameter (its low word).
constexpr HWND HwndFromParam(LPARAM param) { return static_cast<HWND>(param & 0xFFFF); }
// A parameter counts as -1 when its low 32 bits are all set.
constexpr bool ParamIsMinusOne(LPARAM param) { return (static_cast<uint64_t>(param) & 0xFFFFFFFFu) == 0xFFFFFFFFu; }

// The first character lands in the low byte, so on a little-endian machine the code reads in order
// in memory: 'D', 'I', 'B', ' ' gives 0x20424944. The cast to BYTE comes first so that a negative
// char cannot spread its sign over the bytes above it.
#define mmioFOURCC(a, b, c, d)                                                                \
  (static_cast<DWORD>(static_cast<BYTE>(a)) | static_cast<DWORD>(static_cast<BYTE>(b)) << 8 | \
   static_cast<DWORD>(static_cast<BYTE>(c)) << 16 | static_cast<DWORD>(static_cast<BYTE>(d)) << 24)

// ---- Records ---------------------------------------------------------------
#pragma pack(push, 2)
struct RECT {
  // Coordinates are 16 bits wide, so a RECT takes 8 bytes, and a computed position outside -32768
  // to 32767 does not fit.
  int16_t left, top, right, bottom;
};
struct POINT {
  int16_t x, y;
};

// biSize holds the header's own size. A positive biHeight means that the rows are stored
// bottom-up, so code that walks rows must look at the sign.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// Blue comes first here, while a COLORREF holds red in its low byte. Convert one to the other
// field by field, never by copying the four bytes.
struct RGBQUAD {
  BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct ICOPEN {
  DWORD dwSize;
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwVersion;
  DWORD dwFlags;
  LONG dwError;
};

// The strings are narrow, which gives 6 * 4 + 16 + 128 + 128 = 296 bytes. The Win32 record of the
// same name has wide strings, so code that fills it for both hosts must not assume the character
// type.
struct ICINFO {
  DWORD dwSize;
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwVersion;
  DWORD dwVersionICM;
  char szName[16];
  char szDescription[128];
  char szDriver[128];
};
static_assert(sizeof(ICINFO) == 296);

// Under the 2-byte packing a native pointer follows dwFlags directly, at offset 4 even where
// pointers are 8 bytes long. Read and write the pointer fields through the record, because the
// address of such a field may be misaligned for its type.
struct ICCOMPRESS {
  DWORD dwFlags;
  LPBITMAPINFOHEADER lpbiOutput;
  LPVOID lpOutput;
  LPBITMAPINFOHEADER lpbiInput;
  LPVOID lpInput;
  LPDWORD lpckid;
  LPDWORD lpdwFlags;
  LONG lFrameNum;
  DWORD dwFrameSize;
  DWORD dwQuality;
  LPBITMAPINFOHEADER lpbiPrev;
  LPVOID lpPrev;
};

// Input comes before output here, the reverse of ICCOMPRESS. Both pairs have the same types, so a
// positional initialiser in the wrong order still compiles.
struct ICDECOMPRESS {
  DWORD dwFlags;
  LPBITMAPINFOHEADER lpbiInput;
  LPVOID lpInput;
  LPBITMAPINFOHEADER lpbiOutput;
  LPVOID lpOutput;
  DWORD ckid;
};

// The dx and dy fields are widths and heights, not right and bottom edges. dwRate divided by
// dwScale is the frame rate: 15000 and 1000 mean 15 frames a second.
struct ICDRAWBEGIN {
  DWORD dwFlags;
  HPALETTE hpal;
  HWND hwnd;
  HDC hdc;
  int16_t xDst, yDst, dxDst, dyDst;
  LPBITMAPINFOHEADER lpbi;
  int16_t xSrc, ySrc, dxSrc, dySrc;
  DWORD dwRate;
  DWORD dwScale;
};

struct ICDRAW {
  DWORD dwFlags;
  LPVOID lpFormat;
  LPVOID lpData;
  DWORD cbData;
  LONG lTime;
};

// hicDecompressor is a 16-bit handle like the others here, so it cannot carry a pointer.
struct ICDRAWSUGGEST {
  LPBITMAPINFOHEADER lpbiIn;
  LPBITMAPINFOHEADER lpbiSuggest;
  int16_t dxSrc, dySrc, dxDst, dyDst;
  HIC hicDecompressor;
};
#pragma pack(pop)

// ---- Constants ---------------------------------------------------------------
constexpr DWORD BI_RGB = 0;
// With this compression three DWORD colour masks follow the 40-byte header, so the pixel layout
// cannot be told from biBitCount alone.
constexpr DWORD BI_BITFIELDS = 3;

constexpr UINT DRV_LOAD = 1;
constexpr UINT DRV_ENABLE = 2;
constexpr UINT DRV_OPEN = 3;
constexpr UINT DRV_CLOSE = 4;
constexpr UINT DRV_DISABLE = 5;
constexpr UINT DRV_FREE = 6;
constexpr UINT DRV_CONFIGURE = 7;
constexpr UINT DRV_QUERYCONFIGURE = 8;
constexpr UINT DRV_INSTALL = 9;
constexpr UINT DRV_REMOVE = 10;
constexpr UINT DRV_EXITSESSION = 11;
constexpr LRESULT DRVCNF_OK = 1;
constexpr LRESULT DRVCNF_RESTART = 2;

// Codec messages are numbered from two bases: ICM_DECOMPRESS is 0x4000 + 13 = 0x400D and
// ICM_GETINFO is 0x5000 + 2 = 0x5002. The numbers have gaps, so a dispatcher has to name its cases
// rather than index a table without holes.
constexpr UINT ICM_USER = 0x4000;
constexpr UINT ICM_RESERVED = 0x5000;
constexpr UINT ICM_COMPRESS_GET_FORMAT = ICM_USER + 4;
constexpr UINT ICM_COMPRESS_GET_SIZE = ICM_USER + 5;
constexpr UINT ICM_COMPRESS_QUERY = ICM_USER + 6;
constexpr UINT ICM_COMPRESS_BEGIN = ICM_USER + 7;
constexpr UINT ICM_COMPRESS = ICM_USER + 8;
constexpr UINT ICM_COMPRESS_END = ICM_USER + 9;
constexpr UINT ICM_DECOMPRESS_GET_FORMAT = ICM_USER + 10;
constexpr UINT ICM_DECOMPRESS_QUERY = ICM_USER + 11;
constexpr UINT ICM_DECOMPRESS_BEGIN = ICM_USER + 12;
constexpr UINT ICM_DECOMPRESS = ICM_USER + 13;
constexpr UINT ICM_DECOMPRESS_END = ICM_USER + 14;
constexpr UINT ICM_DRAW_BEGIN = ICM_USER + 15;
constexpr UINT ICM_DRAW_GET_PALETTE = ICM_USER + 16;
constexpr UINT ICM_DRAW_UPDATE = ICM_USER + 17;
constexpr UINT ICM_DRAW_START = ICM_USER + 18;
constexpr UINT ICM_DRAW_STOP = ICM_USER + 19;
constexpr UINT ICM_DRAW_BITS = ICM_USER + 20;
constexpr UINT ICM_DRAW_END = ICM_USER + 21;
constexpr UINT ICM_DECOMPRESS_SET_PALETTE = ICM_USER + 29;
constexpr UINT ICM_DECOMPRESS_GET_PALETTE = ICM_USER + 30;
constexpr UINT ICM_DRAW_QUERY = ICM_USER + 31;
constexpr UINT ICM_DRAW_GETTIME = ICM_USER + 32;
constexpr UINT ICM_DRAW = ICM_USER + 33;
constexpr UINT ICM_DRAW_WINDOW = ICM_USER + 34;
constexpr UINT ICM_DRAW_SETTIME = ICM_USER + 35;
constexpr UINT ICM_DRAW_REALIZE = ICM_USER + 36;
constexpr UINT ICM_DRAW_FLUSH = ICM_USER + 37;
constexpr UINT ICM_DRAW_RENDERBUFFER = ICM_USER + 38;
constexpr UINT ICM_DRAW_START_PLAY = ICM_USER + 39;
constexpr UINT ICM_DRAW_STOP_PLAY = ICM_USER + 40;
constexpr UINT ICM_GETBUFFERSWANTED = ICM_USER + 41;
constexpr UINT ICM_GETDEFAULTKEYFRAMERATE = ICM_USER + 42;
constexpr UINT ICM_DRAW_SUGGESTFORMAT = ICM_USER + 50;
constexpr UINT ICM_DRAW_CHANGEPALETTE = ICM_USER + 51;
constexpr UINT ICM_GETSTATE = ICM_RESERVED + 0;
constexpr UINT ICM_SETSTATE = ICM_RESERVED + 1;
constexpr UINT ICM_GETINFO = ICM_RESERVED + 2;
constexpr UINT ICM_CONFIGURE = ICM_RESERVED + 10;
constexpr UINT ICM_ABOUT = ICM_RESERVED + 11;
constexpr UINT ICM_GETERRORTEXT = ICM_RESERVED + 12;
constexpr UINT ICM_GETDEFAULTQUALITY = ICM_RESERVED + 30;
constexpr UINT ICM_GETQUALITY = ICM_RESERVED + 31;
constexpr UINT ICM_SETQUALITY = ICM_RESERVED + 32;

// Failures are negative and LRESULT is signed, so a message that answers with a size or a count
// can still report an error in the same value.
constexpr LRESULT ICERR_OK = 0;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_MEMORY = -3;
constexpr LRESULT ICERR_INTERNAL = -4;
constexpr LRESULT ICERR_BADFLAGS = -5;
constexpr LRESULT ICERR_BADPARAM = -6;
constexpr LRESULT ICERR_BADSIZE = -7;
constexpr LRESULT ICERR_ERROR = -100;

constexpr DWORD ICVERSION = 0x0104;
constexpr DWORD VIDCF_DRAW = 0x0010;
// This has the same value as ICDRAW_HURRYUP, but the two belong to the dwFlags of different
// records, ICDECOMPRESS and ICDRAW.
constexpr DWORD ICDECOMPRESS_HURRYUP = 0x80000000u;
constexpr DWORD ICDRAW_QUERY = 0x00000001u;
constexpr DWORD ICDRAW_FULLSCREEN = 0x00000002u;
constexpr DWORD ICDRAW_HDC = 0x00000004u;
constexpr DWORD ICDRAW_HURRYUP = 0x80000000u;
constexpr DWORD ICDRAW_UPDATE = 0x40000000u;
constexpr DWORD ICDRAW_PREROLL = 0x20000000u;
constexpr DWORD AVIIF_TWOCC = 0x00000002u;
constexpr DWORD AVIIF_KEYFRAME = 0x00000010u;

constexpr UINT ICMODE_COMPRESS = 1;
constexpr UINT ICMODE_DECOMPRESS = 2;
constexpr UINT ICMODE_QUERY = 4;
constexpr UINT ICMODE_DRAW = 8;

// GMEM_FIXED is zero, so it cannot be tested with a bitwise and; a block is fixed when
// GMEM_MOVEABLE is absent. The others combine as bits: moveable and zeroed is 0x0042.
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// ---- KERNEL ----------------------------------------------------------------
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// An HGLOBAL has only 16 bits and cannot hold a native address, so memory is reached through the
// pointer returned here, even for a GMEM_FIXED block.
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);                // 0 on success
HGLOBAL GlobalHandle(const void* lockedAddress);  // 0 when it is no block's
DWORD GlobalSize(HGLOBAL block);
void hmemcpy(void* destination, const void* source, LONG bytes);

// The answer is an unsigned 16-bit value: a default of -1 comes back as 65535, so compare with
// that and not with -1.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int bufferSize,
                            LPCSTR fileName);
// A null value deletes the key; a null key deletes the section.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

int GetModuleFileName(HINSTANCE module, LPSTR buffer, int bufferSize);
// No size is passed, so the destination must already have room for the source and its terminating
// zero.
LPSTR lstrcpy(LPSTR destination, LPCSTR source);

// ---- USER ------------------------------------------------------------------
DWORD GetTickCount();
int MulDiv(int number, int numerator, int denominator);
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, va_list arguments);

using DLGPROC = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam);
// Carries a resource number in a pointer argument: the value stays below 65536 and must not be
// dereferenced. The cast to WORD keeps a negative id from filling the upper bits, so -1 becomes
// 0xFFFF.
#define MAKEINTRESOURCE(id) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(id))))

// driverId is wide enough for a native pointer, while the driver handle beside it is not.
LRESULT DefDriverProc(DWORD_PTR driverId, HDRVR driver, UINT message, LPARAM lParam1, LPARAM lParam2);

// ---- VER -------------------------------------------------------------------
DWORD GetFileVersionInfoSize(LPCSTR fileName, DWORD* handle);
// Ask GetFileVersionInfoSize first, then pass a buffer of at least that size with its length in
// `bytes`.
BOOL GetFileVersionInfo(LPCSTR fileName, DWORD handle, DWORD bytes, LPVOID data);

// ---- Dialogs ---------------------------------------------------------------
constexpr UINT WM_INITDIALOG = 0x0110;
// In the 16-bit layout wParam is the control id alone; lParam holds the control's window in its
// low word and the notification code in its high word.
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_ENDSESSION = 0x0016;

// The result given here is what DialogBoxParam returns to its caller.
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int bufferSize);
BOOL EnableWindow(HWND window, BOOL enable);
// Checks one button and clears the others from firstId to lastId, so the ids of a radio group must
// be consecutive and unshared.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
UINT IsDlgButtonChecked(HWND dialog, int id);

#include "platform/common/overlay_services.h"

// ---- GDI and windows ----------------------------------------------------------
using COLORREF = DWORD;
// Red is in the low byte: RGB(255, 128, 0) is 0x000080FF.
constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
  return static_cast<COLORREF>(red) | static_cast<COLORREF>(green) << 8 | static_cast<COLORREF>(blue) << 16;
}

// Colour depth is BITSPIXEL times PLANES: a 16-colour display may report 1 bit and 4 planes.
// SIZEPALETTE means something only when RASTERCAPS has RC_PALETTE set.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int RASTERCAPS = 38;
constexpr int SIZEPALETTE = 104;
constexpr int RC_PALETTE = 0x0100;
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;
// Fills with the brush selected in the destination and uses no source, so BitBlt needs no source
// context for it.
constexpr DWORD PATCOPY = 0x00F00021;

HWND GetDesktopWindow();
HDC GetDC(HWND window);  // window 0: the screen; 0 on failure
// Pairs with GetDC and takes the same window, 0 for the screen.
int ReleaseDC(HWND window, HDC dc);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // the object it replaces
// Select the earlier object back into the context before deleting a brush, since an object still
// selected must not be deleted.
BOOL DeleteObject(HGDIOBJ object);
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int xSource, int ySource, DWORD rasterOperation);
int GetDeviceCaps(HDC dc, int index);
int GetSystemMetrics(int index);
void ClientToScreen(HWND window, POINT* point);
BOOL ShowWindow(HWND window, int command);  // non-zero when it was visible before

// ---- Window, button and static styles; notifications; message box types ----
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;

// Button types are numbers, not bits: BS_AUTORADIOBUTTON (0x09) contains the bit of
// BS_DEFPUSHBUTTON (0x01). Mask with BS_TYPEMASK and compare for equality.
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_TYPEMASK = 0x0F;

constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_BLACKFRAME = 0x07;
constexpr DWORD SS_GRAYFRAME = 0x08;
constexpr DWORD SS_WHITEFRAME = 0x09;
constexpr DWORD SS_TYPEMASK = 0x1F;
// A flag outside SS_TYPEMASK that shows an ampersand as it stands: 0x82 masked with 0x1F still
// gives SS_RIGHT.
constexpr DWORD SS_NOPREFIX = 0x80;

constexpr WORD BN_CLICKED = 0;

constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
// The buttons and the icon are separate numbers in one type: 0x0024 splits into MB_YESNO (0x04)
// and MB_ICONQUESTION (0x20). MB_ICONEXCLAMATION has the bits of both MB_ICONHAND and
// MB_ICONQUESTION, so compare the whole masked field.
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
