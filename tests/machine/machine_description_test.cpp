// The machine description as tests and the tool set it.
#include "machine/machine_description.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace machine;

// Checks the description's defaults and the two ways to change it: a whole section of text, or one
// key with its value. Both report failure through their result and an error text. A rejected input
// must leave the description as it was, so the failure tests compare it with its earlier state.
TEST(MachineDescription, DefaultsAreTheUsualBoardSetting) {
  const MachineDescription description;
  EXPECT_TRUE(description.board.present);
  EXPECT_EQ(description.board.port, 0x2AD);
  EXPECT_EQ(description.board.interrupt, 10);
  EXPECT_EQ(description.board.memoryAddress, 14u << 20);
}

TEST(MachineDescription, SectionSetsEveryKeyAndSkipsTheRest) {
  // The sections around the wanted one hold values that would be rejected, so reading outside it
  // makes the parse fail. The text also mixes in a capital letter in the section name and in a
  // value, a comment and a CR LF line end, all of which must be accepted.
  const std::string text =
      "[other]\n"
      "display = nonsense\n"
      "[Machine]\n"
      "; a comment\n"
      "board = Absent\n"
      "port = 0x300\n"
      "interrupt = 5\n"
      "memory = 0xD0000\n"
      "latency = 0\n"
      "display = 565\n"
      "screen = 800x600\r\n"
      "[after]\n"
      "port = nonsense\n";
  MachineDescription description;
  std::string error;
  ASSERT_TRUE(ParseMachineSection(text, description, error)) << error;
  EXPECT_FALSE(description.board.present);
  EXPECT_EQ(description.board.port, 0x300);
  EXPECT_EQ(description.board.interrupt, 5);
  EXPECT_EQ(description.board.memoryAddress, 0xD0000u);
  EXPECT_EQ(description.board.statusLatency, 0u);
  EXPECT_EQ(description.display.mode, DisplayMode::Rgb565);
  EXPECT_EQ(description.display.width, 800);
  EXPECT_EQ(description.display.height, 600);
}

TEST(MachineDescription, OptionValues) {
  struct Case {
    const char* key;
    const char* value;
    bool accepted;
  };
  // The board's 16 KB may end at 1 MB but not cross it: 0xFC000 + 0x4000 = 0x100000 passes,
  // 0xFD000 gives 0x101000. 0xFFFFE000 would run past 4 GB, and 0xD0008 isn't a multiple of 16.
  // Port 0xFFFF leaves no room for the data port one above it.
  const Case cases[] = {
      {"memory", "14M", true},     {"memory", "0x100000", true}, {"memory", "0xD0008", false},
      {"memory", "0xFC000", true}, {"memory", "0xFD000", false}, {"memory", "0xFFFFE000", false},
      {"port", "0xFFFF", false},   {"port", "685", true},        {"interrupt", "16", false},
      {"display", "16", false},    {"display", "4", true},       {"screen", "640x", false},
      {"screen", "0x480", false},  {"screen", "4097x10", false}, {"board", "yes", false},
      {"colour", "8", false},      {"port", "0x", false},        {"port", " 0x2AD ", true},
  };
  for (const Case& c : cases) {
    MachineDescription description;
    const MachineDescription before = description;
    std::string error;
    EXPECT_EQ(ApplyMachineOption(description, c.key, c.value, error), c.accepted) << c.key << " = " << c.value;
    // Even an unknown key such as colour must be named in the error text.
    if (!c.accepted) {
      EXPECT_NE(error.find(c.key), std::string::npos) << error;
      EXPECT_EQ(description.board.memoryAddress, before.board.memoryAddress) << c.key << " = " << c.value;
      EXPECT_EQ(description.board.port, before.board.port) << c.key << " = " << c.value;
    }
  }
}

TEST(MachineDescription, ErrorNamesTheLineAndChangesNothing) {
  MachineDescription description;
  std::string error;
  EXPECT_FALSE(ParseMachineSection("[machine]\nport = 0x300\ninterrupt\n", description, error));
  EXPECT_EQ(error, "line 3: expected key = value");
  EXPECT_EQ(description.board.port, 0x2AD) << "a section with an error is not applied in part";
}

}  // namespace
