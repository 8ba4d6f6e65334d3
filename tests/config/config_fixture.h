// A fresh hosted system for every test of the configuration dialogs: its own
// Windows directory and system.ini, the driver installed in a driver
// manager, and a scripted user who works the dialogs one after the other.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/module_image.h"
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

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted::Reset();
    windowsDirectory_ = std::filesystem::temp_directory_path() /
                        ("vavirave-config-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(windowsDirectory_);
    std::filesystem::create_directories(windowsDirectory_);
    hosted::SetWindowsDirectory(windowsDirectory_.string());
  }

  void TearDown() override {
    hosted::Reset();
    std::filesystem::remove_all(windowsDirectory_);
  }

  // Installs the module; the settings are read when it loads.
  void Install(const ModuleImage& image = kVaviraveModule) { ASSERT_TRUE(manager_.Install(image)); }

  void WriteSystemIni(const std::string& text) {
    std::ofstream(windowsDirectory_ / "system.ini", std::ios::binary) << text;
  }
  std::string ReadSystemIni() const {
    std::ifstream in(windowsDirectory_ / "system.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A key as the system reads it; "(none)" when it is absent.
  static std::string Setting(const char* section, const char* key) {
    char value[64];
    GetPrivateProfileString(section, key, "(none)", value, sizeof value, "system.ini");
    return value;
  }

  vfw::Compressor* OpenCodec() {
    return vfw::ICOpen(manager_, mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'),
                       ICMODE_COMPRESS);
  }
  // DRV_CONFIGURE on a configuration-only open, as the system's driver set-up sends it.
  LRESULT SetUpPlayback(HWND parent = 0) {
    vfw::DriverOpen* open = manager_.OpenDriver(manager_.Installed().front(), 0);
    EXPECT_NE(open, nullptr);
    const LRESULT result = manager_.SendDriverMessage(open, DRV_CONFIGURE, parent, 0);
    manager_.CloseDriver(open);
    return result;
  }

  std::filesystem::path windowsDirectory_;
  vfw::DriverManager manager_;
};
