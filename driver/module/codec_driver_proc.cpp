// CodecDriverProc: the one handler of the table. It makes and ends instance
// records and sends every ICM message to the operation named after it.
#include "driver/compression/compress_messages.h"
#include "driver/compression/decompress_messages.h"
#include "driver/config/settings.h"
#include "driver/module/driver_info.h"
#include "driver/overlay/draw_messages.h"
#include "driver/state/codec_instance.h"

namespace {

// The two handler types Open accepts, video compressor and video stream; it refuses others by
// returning 0.
constexpr DWORD kTypeVidc = mmioFOURCC('v', 'i', 'd', 'c');
constexpr DWORD kTypeVids = mmioFOURCC('v', 'i', 'd', 's');

LRESULT Load() {
  // The settings go into the globals, so they are shared by all instances and are read before the
  // first one opens.
  AR_LoadConfig();
  return 1;
}

LRESULT Free() { return 1; }

auto* Header(LPARAM param) { return reinterpret_cast<BITMAPINFOHEADER*>(param); }

LRESULT QueryOrShowDialog(LRESULT (*query)(CodecInstance*), LRESULT (*show)(CodecInstance*, HWND),
                          CodecInstance* instance, LPARAM lParam1) {
  // By the ICM convention, -1 in place of a parent window asks whether the dialog is supported,
  // without showing it.
  if (ParamIsMinusOne(lParam1)) return query(instance) != 0 ? ICERR_OK : ICERR_UNSUPPORTED;
  return show(instance, HwndFromParam(lParam1));
}

}  // namespace

// Turns a driver id back into the record whose local heap offset Open returned. Ids 0 and 1 and
// those wider than 16 bits cannot be such offsets. The remaining ones must name a local block with
// room for a whole record before the end of the data segment; otherwise the result is null.
CodecInstance* InstanceOf(DWORD_PTR driverId) {
  if (driverId <= 1 || driverId > 0xFFFF) return nullptr;
  const auto offset = static_cast<uint16_t>(driverId);
  if (!LocalIsBlock(offset) || offset + sizeof(CodecInstance) > kDataSegmentBytes) return nullptr;
  return static_cast<CodecInstance*>(SegmentPointer(offset));
}

LRESULT Open(ICOPEN* open) {
  if (open->fccType != kTypeVidc && open->fccType != kTypeVids) return 0;
  const uint16_t offset = LocalAlloc(LPTR, sizeof(CodecInstance));
  if (offset == 0) {
    // Tells the caller that memory ran out, since the 0 returned is the same as for a handler type
    // that is refused.
    open->dwError = static_cast<LONG>(ICERR_MEMORY);
    return 0;
  }
  // Constructs the record in place, so that its members get their initial values in the raw heap
  // block.
  auto* instance = new (SegmentPointer(offset)) CodecInstance{};
  instance->header.fccType = open->fccType;
  instance->openFlags = open->dwFlags;
  instance->instanceId = GetTickCount();
  SetState(instance, 0, 0);
  open->dwError = static_cast<LONG>(ICERR_OK);
  // The offset becomes the driver id that Windows passes back with later messages, and InstanceOf
  // depends on that.
  return offset;
}

// Ends unfinished sequences before the record goes. DecompressEnd lowers the count by one and
// releases the shared resources at zero, so two open DecompressBegin calls take two rounds of its
// loop.
LRESULT Close(CodecInstance* instance) {
  while (instance->compressActive > 0) CompressEnd(instance);
  while (instance->decompressActive > 0) DecompressEnd(instance);
  while (instance->drawActive > 0) DrawEnd(instance);
  ReleaseOverlay(instance);
  // Comes last, because the calls above still use the record.
  LocalFree(SegmentOffset(instance));
  return 1;
}

LRESULT CodecDriverProc(DWORD_PTR dwDriverID, HDRVR hDriver, UINT uMsg, LPARAM lParam1, LPARAM lParam2) {
  // May be null here: loading, opening and freeing do not use the record, and closing checks for
  // it.
  CodecInstance* const instance = InstanceOf(dwDriverID);
  switch (uMsg) {
    case DRV_LOAD: return Load();
    case DRV_OPEN: return Open(reinterpret_cast<ICOPEN*>(lParam2));
    case DRV_CLOSE: return instance != nullptr ? Close(instance) : 1;
    case DRV_FREE: return Free();
    default: break;
  }
  // Numbers below ICM_USER are general driver messages, which get the system's default handling.
  if (uMsg < ICM_USER) return DefDriverProc(dwDriverID, hDriver, uMsg, lParam1, lParam2);
  // Every ICM operation needs its instance record.
  if (instance == nullptr) return ICERR_UNSUPPORTED;
  switch (uMsg) {
    // For the format messages lParam1 carries the input header and lParam2 the output header,
    // which may be null in a query.
    case ICM_COMPRESS_GET_FORMAT: return CompressGetFormat(instance, Header(lParam1), Header(lParam2));
    case ICM_COMPRESS_GET_SIZE: return CompressGetSize(instance, Header(lParam1), Header(lParam2));
    case ICM_COMPRESS_QUERY: return CompressQuery(instance, Header(lParam1), Header(lParam2));
    case ICM_COMPRESS_BEGIN: return CompressBegin(instance, Header(lParam1), Header(lParam2));
    case ICM_COMPRESS: return Compress(instance, reinterpret_cast<ICCOMPRESS*>(lParam1), lParam2);
    case ICM_COMPRESS_END: return CompressEnd(instance);
    case ICM_DECOMPRESS_GET_FORMAT: return DecompressGetFormat(instance, Header(lParam1), Header(lParam2));
    case ICM_DECOMPRESS_QUERY: return DecompressQuery(instance, Header(lParam1), Header(lParam2));
    case ICM_DECOMPRESS_BEGIN: return DecompressBegin(instance, Header(lParam1), Header(lParam2));
    case ICM_DECOMPRESS: return Decompress(instance, reinterpret_cast<ICDECOMPRESS*>(lParam1), lParam2);
    case ICM_DECOMPRESS_END: return DecompressEnd(instance);
    case ICM_DRAW_BEGIN: return DrawBegin(instance, reinterpret_cast<ICDRAWBEGIN*>(lParam1));
    case ICM_DRAW_END: return DrawEnd(instance);
    case ICM_DECOMPRESS_GET_PALETTE: return DecompressGetPalette(instance, Header(lParam1), Header(lParam2));
    case ICM_DRAW_QUERY: return DrawQuery(instance, Header(lParam1));
    case ICM_DRAW: return Draw(instance, reinterpret_cast<ICDRAW*>(lParam1));
    case ICM_DRAW_WINDOW: return DrawWindow(instance, reinterpret_cast<RECT*>(lParam1));
    case ICM_DRAW_REALIZE: return DrawRealize(instance, lParam1, lParam2);
    case ICM_DRAW_SUGGESTFORMAT: return DrawSuggestFormat(instance, reinterpret_cast<ICDRAWSUGGEST*>(lParam1));
    case ICM_GETSTATE: return GetState(instance, reinterpret_cast<void*>(lParam1), lParam2);
    case ICM_SETSTATE: return SetState(instance, reinterpret_cast<const void*>(lParam1), lParam2);
    case ICM_GETINFO: return GetInfo(instance, reinterpret_cast<ICINFO*>(lParam1), lParam2);
    // Both dialog messages share one helper, which takes the query and the show operation as
    // function pointers.
    case ICM_CONFIGURE: return QueryOrShowDialog(QueryConfigure, Configure, instance, lParam1);
    case ICM_ABOUT: return QueryOrShowDialog(QueryAbout, About, instance, lParam1);
    default: return ICERR_UNSUPPORTED;
  }
}
