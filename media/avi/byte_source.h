// Random access to the bytes of a file too large to hold in memory, or to a
// buffer in memory (tests). Reads are checked against Size() by the caller.
#pragma once

#include <cstdint>
#include <span>
#include <string>

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Fills `into` from `offset`; the range lies within Size(). Throws
  // ToolError when the system cannot read it.
  virtual void Read(uint64_t offset, std::span<uint8_t> into) const = 0;
  // The name errors give for these bytes.
  virtual const std::string& Name() const = 0;
};

class MemorySource final : public ByteSource {
 public:
  MemorySource(std::span<const uint8_t> bytes, std::string name = "memory") : bytes_(bytes), name_(std::move(name)) {}
  uint64_t Size() const override { return bytes_.size(); }
  void Read(uint64_t offset, std::span<uint8_t> into) const override;
  const std::string& Name() const override { return name_; }

 private:
  std::span<const uint8_t> bytes_;
  std::string name_;
};

class FileSource final : public ByteSource {
 public:
  // Throws ToolError when the file cannot be opened.
  explicit FileSource(std::string path);
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  ~FileSource() override;
  uint64_t Size() const override { return size_; }
  void Read(uint64_t offset, std::span<uint8_t> into) const override;
  const std::string& Name() const override { return path_; }

 private:
  std::string path_;
  int descriptor_ = -1;
  uint64_t size_ = 0;
};
