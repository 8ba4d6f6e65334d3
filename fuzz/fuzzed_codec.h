// One open of the driver through the caller side for one fuzz input; the
// close checks that no global block outlives it.
#pragma once

#include "driver/module/module_image.h"
#include "fuzz/fuzzed_system.h"
#include "vfw/icm.h"

class FuzzedCodec {
 public:
  FuzzedCodec() {
    if (!manager_.Install(kVaviraveModule)) Violation("the module would not install");
    ic_ = vfw::ICOpen(manager_, mmioFOURCC('v', 'i', 'd', 'c'), mmioFOURCC('z', 'y', 'u', 'v'), ICMODE_COMPRESS);
    if (ic_ == nullptr) Violation("the driver refused an open");
  }
  ~FuzzedCodec() {
    vfw::ICClose(ic_);
    ExpectNoGlobalBlocks("a global block outlived the last close");
  }
  FuzzedCodec(const FuzzedCodec&) = delete;
  FuzzedCodec& operator=(const FuzzedCodec&) = delete;
  vfw::Compressor* get() const { return ic_; }

 private:
  vfw::DriverManager manager_;
  vfw::Compressor* ic_ = nullptr;
};
