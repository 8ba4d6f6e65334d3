/*
 * Turns a parsed version resource into one run of nested, length-prefixed blocks. A block is begun
 * before its children and ended after them, because its length is known only once they are
 * written; the begin call returns the offset that the end call needs. Any value too big for 16
 * bits marks the whole layout as failed, and writing goes on, so the result is checked just once,
 * at the end.
 */
#include "platform/hosted/version_info_layout.h"

#include <string_view>

namespace {

class LayoutWriter {
 public:
  // Starts a block: its header and key; the length is filled in by EndBlock.
  size_t BeginBlock(std::string_view key, size_t valueLength) {
    // Padding before the header belongs to the space between blocks, so a sibling written earlier
    // does not count it in its length, while the enclosing block does.
    Align();
    const size_t start = bytes_.size();
    // Holds the place of the length until EndBlock overwrites it.
    Word(0);
    Word(valueLength);
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    bytes_.push_back(0);
    Align();
    return start;
  }

  void EndBlock(size_t start) {
    // Covers header, key, value and children. A block with key "CompanyName" and text "Demo" has 4
    // + 12 + 5 = 21 bytes; its next sibling starts at 24.
    const size_t length = bytes_.size() - start;
    // Once false it stays false, so a later block that fits cannot hide an earlier one that did
    // not.
    fits_ = fits_ && length <= 0xFFFF;
    bytes_[start] = static_cast<uint8_t>(length);
    bytes_[start + 1] = static_cast<uint8_t>(length >> 8);
  }

  void Word(size_t value) {
    fits_ = fits_ && value <= 0xFFFF;
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
  }

  // Low word first, and each word low byte first, which gives little-endian order on any host.
  void DoubleWord(uint32_t value) {
    Word(value & 0xFFFF);
    Word(value >> 16);
  }

  void Text(std::string_view text) {
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
  }

  // Moves the bytes out, so it is to be called once, after the last block has ended.
  std::vector<uint8_t> Result() { return fits_ ? std::move(bytes_) : std::vector<uint8_t>(); }

 private:
  // Aligns to the start of the whole buffer; as blocks begin on such a boundary, this is also
  // alignment within the block.
  void Align() {
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
  }

  std::vector<uint8_t> bytes_;
  bool fits_ = true;
};

// A text stops at its first zero byte, as the system's strings do.
std::string_view CString(const std::string& text) { return std::string_view(text.c_str()); }

}  // namespace

std::vector<uint8_t> VersionInfoLayout(const VersionResource& version) {
  LayoutWriter out;
  // Header and key take 4 + 16 = 20 bytes, so the value starts at offset 20 without padding. The
  // 13 double words that follow must add up to the 52 bytes announced here.
  const size_t root = out.BeginBlock("VS_VERSION_INFO", kFixedFileInfoBytes);
  out.DoubleWord(kFixedFileInfoSignature);
  out.DoubleWord(kFixedFileInfoStrucVersion);
  out.DoubleWord(version.fileVersionMS);
  out.DoubleWord(version.fileVersionLS);
  out.DoubleWord(version.productVersionMS);
  out.DoubleWord(version.productVersionLS);
  out.DoubleWord(version.fileFlagsMask);
  out.DoubleWord(version.fileFlags);
  out.DoubleWord(version.fileOS);
  out.DoubleWord(version.fileType);
  out.DoubleWord(version.fileSubtype);
  out.DoubleWord(0);  // file date, high
  out.DoubleWord(0);  // file date, low

  // Without string tables the block is left out altogether instead of being written empty.
  if (!version.stringTables.empty()) {
    const size_t stringFileInfo = out.BeginBlock("StringFileInfo", 0);
    for (const VersionStringTable& table : version.stringTables) {
      const size_t tableStart = out.BeginBlock(CString(table.language), 0);
      for (const VersionString& string : table.strings) {
        const std::string_view text = CString(string.text);
        // The value length counts the text's terminating zero, so an empty text has length 1.
        const size_t valueStart = out.BeginBlock(CString(string.key), text.size() + 1);
        out.Text(text);
        out.EndBlock(valueStart);
      }
      out.EndBlock(tableStart);
    }
    out.EndBlock(stringFileInfo);
  }

  if (!version.translations.empty()) {
    const size_t varFileInfo = out.BeginBlock("VarFileInfo", 0);
    // Each pair is two words, hence 4 bytes apiece.
    const size_t translation = out.BeginBlock("Translation", 4 * version.translations.size());
    for (const VersionTranslation& pair : version.translations) {
      out.Word(pair.language);
      out.Word(pair.codePage);
    }
    out.EndBlock(translation);
    out.EndBlock(varFileInfo);
  }
  out.EndBlock(root);
  return out.Result();
}
