// A fresh hosted system for every test of the configuration dialogs: its own
// Windows directory and system.ini, the driver installed in a driver
// manager, and a scripted user who works the dialogs one after the other.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "driver/module/module_image.h"
#include "tests/support/temp_windows_directory.h"
#include "vfw/icm.h"

// The steps the user takes in each dialog, in the order the dialogs appear.
// A dialog without steps of its own is left as it opened, which closes it.
class ScriptedUser {
 public:
  ScriptedUser() {
    hosted::SetDialogUser([this](hosted::DialogSession& dialog) {
      shown.push_back(dialog.TemplateId());
      if (steps_.empty()) return;
      const hosted::DialogUser steps = std::move(steps_.front());
      steps_.pop_front();
      steps(dialog);
    });
  }
  ScriptedUser& Then(hosted::DialogUser steps) {
    steps_.push_back(std::move(steps));
    return *this;
  }
  std::vector<int> shown;  // the templates, as they appeared

 private:
  std::deque<hosted::DialogUser> steps_;
};

// The bit count the compressor proposes for a 24-bit picture: names the
// variant in force.
inline WORD ProposedBitCount(vfw::Compressor* ic) {
  BITMAPINFOHEADER input{sizeof(BITMAPINFOHEADER), 64, 48, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BITMAPINFOHEADER output{};
  vfw::ICCompressGetFormat(ic, &input, &output);
  return output.biBitCount;
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted::Reset();
    ASSERT_TRUE(windowsDirectory_.Make("vavirave-config"));
  }

  void TearDown() override {
    hosted::Reset();
    windowsDirectory_.Remove();
  }

  // Installs the module; the settings are read when it loads.
  void Install(const ModuleImage& image = kVaviraveModule) { ASSERT_TRUE(manager_.Install(image)); }

  void WriteSystemIni(const std::string& text) { windowsDirectory_.Write("system.ini", text); }
  std::string ReadSystemIni() const { return windowsDirectory_.Read("system.ini"); }
  // A key as the system reads it; "(none)" when it is absent.
  static std::string Setting(const char* section, const char* key) {
    char value[64];
    GetPrivateProfileString(section, key, "(none)", value, sizeof value, "system.ini");
    return value;
  }

  vfw::Compressor* OpenCodec() {
    return vfw::ICOpen(manager_, mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'), ICMODE_COMPRESS);
  }
  // DRV_CONFIGURE on a configuration-only open, as the system's driver set-up sends it.
  LRESULT SetUpPlayback(HWND parent = 0) {
    vfw::DriverOpen* open = manager_.OpenDriver(manager_.Installed().front(), 0);
    EXPECT_NE(open, nullptr);
    const LRESULT result = manager_.SendDriverMessage(open, DRV_CONFIGURE, parent, 0);
    manager_.CloseDriver(open);
    return result;
  }

  test_support::TempWindowsDirectory windowsDirectory_;
  vfw::DriverManager manager_;
};
