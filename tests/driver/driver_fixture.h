// A fresh hosted system for every test: its own Windows directory with its
// own system.ini, and a driver manager with the driver installed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/zyuv_formats.h"
#include "driver/module/module_image.h"
#include "tests/support/temp_windows_directory.h"
#include "vfw/icm.h"

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted::Reset();
    ASSERT_TRUE(windowsDirectory_.Make("vavirave-test"));
    ASSERT_TRUE(manager_.Install(kVaviraveModule));
  }

  void TearDown() override {
    hosted::Reset();
    windowsDirectory_.Remove();
  }

  // Writes system.ini before the driver is loaded (settings are read at DRV_LOAD).
  void WriteSystemIni(const std::string& text) { windowsDirectory_.Write("system.ini", text); }
  std::string ReadSystemIni() const { return windowsDirectory_.Read("system.ini"); }
  void UseVariant(int variant) { WriteSystemIni("[VAVIRAVE.DRV]\nCompression=" + std::to_string(variant) + "\n"); }

  vfw::Compressor* OpenCodec(DWORD type = mmioFOURCC('v', 'i', 'd', 'c')) {
    return vfw::ICOpen(manager_, type, mmioFOURCC('z', 'y', 'u', 'v'), ICMODE_COMPRESS);
  }
  const vfw::InstalledDriver& Driver() const { return manager_.Installed().front(); }

  test_support::TempWindowsDirectory windowsDirectory_;
  vfw::DriverManager manager_;
};

// An RGB DIB: header (and colour table for 8 bits) and pixels, filled with
// a picture that has colour and detail.
struct RgbFrame {
  struct Format {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } format{};
  std::vector<uint8_t> pixels;

  RgbFrame(LONG width, LONG height, WORD bitCount) {
    format.header = {sizeof(BITMAPINFOHEADER), width, height, 1, bitCount, BI_RGB, 0, 0, 0, 0, 0};
    const uint32_t stride = ((static_cast<uint32_t>(width) * bitCount + 31) / 32) * 4;
    pixels.resize(static_cast<size_t>(stride) * static_cast<uint32_t>(height > 0 ? height : 1));
    for (int i = 0; i < 256; ++i)
      format.colours[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>((i * 7) & 0xFF), 0};
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>((i * 37 + (i / stride) * 11) ^ (i >> 5));
  }
  BITMAPINFOHEADER* Header() { return &format.header; }
};
