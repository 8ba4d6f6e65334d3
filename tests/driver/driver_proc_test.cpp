// Routing of the standard driver messages and the instance road.
#include <cstring>

#include "driver/state/codec_instance.h"
#include "tests/driver/driver_fixture.h"

namespace {

TEST_F(DriverTest, InstallReadsTypeAndHandlerFromTheModuleDescription) {
  const vfw::InstalledDriver& driver = Driver();
  EXPECT_EQ(driver.alias, "vidc.zyuv");
  EXPECT_EQ(driver.fccType, mmioFOURCC('v', 'i', 'd', 'c'));
  EXPECT_EQ(driver.fccHandler, mmioFOURCC('z', 'y', 'u', 'v'));
  EXPECT_STREQ(kVaviraveModule.moduleName, "VAVIRAVE");
  EXPECT_STREQ(kVaviraveModule.fileName, "VAVIRAVE.DRV");
  EXPECT_EQ(std::strncmp(kVaviraveModule.description, "VIDC.ZYUV:", 10), 0);
}

TEST_F(DriverTest, ConfigurationOnlyOpenHasDriverIdOneAndTouchesNoInstance) {
  vfw::DriverOpen* open = manager_.OpenDriver(Driver(), 0);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->driverId, 1u);
  // ICM messages with driver id 1 go to DefDriverProc, which answers 0.
  ICINFO info;
  EXPECT_EQ(manager_.SendDriverMessage(open, ICM_GETINFO, reinterpret_cast<LPARAM>(&info), sizeof info), 0);
  EXPECT_EQ(manager_.SendDriverMessage(open, DRV_QUERYCONFIGURE, 0, 0), 1);
  EXPECT_EQ(manager_.SendDriverMessage(open, DRV_INSTALL, 0, 0), 1);
  EXPECT_EQ(manager_.SendDriverMessage(open, DRV_REMOVE, 0, 0), 1);
  // Whatever the dialog does (here it cannot be shown), DRV_CONFIGURE answers 1.
  EXPECT_EQ(manager_.SendDriverMessage(open, DRV_CONFIGURE, 0, 0), 1);
  EXPECT_EQ(manager_.CloseDriver(open), 1);
  EXPECT_FALSE(manager_.IsLoaded(Driver()));
}

TEST_F(DriverTest, MessagesOutsideOneToTenTakeTheInstanceRoad) {
  vfw::Compressor* ic = OpenCodec();
  ASSERT_NE(ic, nullptr);
  // 0 and DRV_EXITSESSION reach CodecDriverProc, which passes them to DefDriverProc.
  EXPECT_EQ(vfw::ICSendMessage(ic, 0, 0, 0), 0);
  EXPECT_EQ(vfw::ICSendMessage(ic, DRV_EXITSESSION, 0, 0), 0);
  // DRV_ENABLE reaching the handler through the table answers through DefDriverProc too.
  EXPECT_EQ(vfw::ICSendMessage(ic, DRV_ENABLE, 0, 0), 1);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, UnknownDriverIdsNeverReachAnInstance) {
  vfw::Compressor* ic = OpenCodec();
  ASSERT_NE(ic, nullptr);
  const DWORD_PTR real = ic->open->driverId;
  EXPECT_GT(real, 1u);
  EXPECT_EQ(real >> 16, 0u);
  for (DWORD_PTR invented : {real + 2, real - 4, DWORD_PTR{0x10}, DWORD_PTR{0xFFFE}, real | 0x10000}) {
    ic->open->driverId = invented;
    EXPECT_EQ(vfw::ICSendMessage(ic, ICM_GETINFO, 0, 0), 0) << invented;
  }
  ic->open->driverId = real;
  EXPECT_EQ(vfw::ICSendMessage(ic, ICM_GETINFO, 0, 0), 296);
  vfw::ICClose(ic);
}

TEST_F(DriverTest, ModuleIsLoadedAtFirstOpenAndFreedAfterLastClose) {
  vfw::Compressor* first = OpenCodec();
  vfw::Compressor* second = OpenCodec(mmioFOURCC('v', 'i', 'd', 's'));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first->open->driverId, second->open->driverId);
  vfw::ICClose(first);
  EXPECT_TRUE(manager_.IsLoaded(Driver()));
  vfw::ICClose(second);
  EXPECT_FALSE(manager_.IsLoaded(Driver()));
}

TEST_F(DriverTest, OpenRefusesOtherTypesAndLeavesTheErrorAlone) {
  vfw::Compressor* keep = OpenCodec();  // keeps the module loaded
  ICOPEN open{sizeof(ICOPEN), mmioFOURCC('a', 'u', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'), 0, 0, 12345};
  EXPECT_EQ(manager_.OpenDriver(Driver(), reinterpret_cast<LPARAM>(&open)), nullptr);
  EXPECT_EQ(open.dwError, 12345);
  vfw::ICClose(keep);
}

TEST_F(DriverTest, LocalHeapExhaustionFailsTheOpenWithAMemoryError) {
  std::vector<vfw::Compressor*> opened;
  ICOPEN open{};
  for (;;) {
    open = {sizeof(ICOPEN), mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'), 0, 0, 777};
    vfw::DriverOpen* raw = manager_.OpenDriver(Driver(), reinterpret_cast<LPARAM>(&open));
    if (raw == nullptr) break;
    opened.push_back(new vfw::Compressor{&manager_, raw, open.fccType});
    ASSERT_LT(opened.size(), 1000u);
  }
  EXPECT_EQ(open.dwError, ICERR_MEMORY);
  // The heap holds nothing but records, each behind an 8-byte header and
  // rounded up to 8 bytes.
  constexpr size_t kRecordBlockBytes = (sizeof(CodecInstance) + 8 + 7) / 8 * 8;
  EXPECT_EQ(opened.size(), kLocalHeapBytes / kRecordBlockBytes);
  // Closing one makes room for one more.
  vfw::ICClose(opened.back());
  opened.pop_back();
  vfw::Compressor* again = OpenCodec();
  ASSERT_NE(again, nullptr);
  opened.push_back(again);
  // Freed records merge again: closing every other one, then the rest, in
  // any order leaves room for as many records as before.
  const size_t capacity = opened.size();
  for (size_t i = 1; i < opened.size(); i += 2) vfw::ICClose(opened[i]);
  for (size_t i = 0; i < opened.size(); i += 2) vfw::ICClose(opened[i]);
  opened.clear();
  vfw::Compressor* keep = OpenCodec();  // keeps the module (and its heap) loaded
  ASSERT_NE(keep, nullptr);
  size_t reopened = 1;
  std::vector<vfw::Compressor*> again2;
  while (vfw::Compressor* ic = OpenCodec()) again2.push_back(ic), ++reopened;
  EXPECT_EQ(reopened, capacity);
  for (vfw::Compressor* ic : again2) vfw::ICClose(ic);
  vfw::ICClose(keep);
}

}  // namespace
