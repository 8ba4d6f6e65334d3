/*
 * Checks the hosted text and arithmetic calls against the behaviour of the 16-bit system.
 * Formatting goes through a helper for the table of forms, and straight to wsprintf for the output
 * limit. Buffers are filled with 0x88 beforehand, so a missing zero or a write too far shows up.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/hosted/hosted_system.h"

namespace {

struct FormatCase {
  std::string result;
  const char* expected;
};

// Passes its arguments on to wvsprintf and checks that the returned length leaves out the closing
// zero. The buffer is larger than the 1024 bytes that formatting may fill.
std::string Format(const char* format, ...) {
  char buffer[1100];
  std::memset(buffer, 0x88, sizeof buffer);
  va_list arguments;
  va_start(arguments, format);
  const int length = wvsprintf(buffer, format, arguments);
  va_end(arguments);
  EXPECT_EQ(length, static_cast<int>(std::strlen(buffer)));
  return std::string(buffer);
}

// The forms the driver's dialogs use, and the 16-bit widths of %d, %u and %x.
TEST(TextFunctions, FormatsAsThe16BitSystemDoes) {
  // Without an l, only the low 16 bits count: 70000 - 65536 = 4464, 0xFFFF reads as -1, and
  // 0x12345 becomes 0x2345, which is 9029.
  const FormatCase cases[] = {
      {Format("Version %d.%d.%d.%d", 3, 0, 2, 0), "Version 3.0.2.0"},
      {Format("%i Meg (0x%X00000)", 14, 14), "14 Meg (0xE00000)"},
      {Format("%i Meg (0x%X00000)", 17, 17), "17 Meg (0x1100000)"},
      {Format("0x%x Segment", 0xD000), "0xd000 Segment"},
      {Format("0x%X", 0x2ad), "0x2AD"},
      {Format("%d", 0xFFFF), "-1"},
      {Format("%d", 70000), "4464"},
      {Format("%u", 0x12345), "9029"},
      {Format("%x", 0x12345), "2345"},
      {Format("%ld", -70000), "-70000"},
      {Format("%lu", 4000000000u), "4000000000"},
      {Format("%lx %lX", 0xDEADBEEFu, 0xCAFEu), "deadbeef CAFE"},
      {Format("%5d|%-5d|%05d|%-05d", 42, 42, 42, 42), "   42|42   |00042|42   "},
      {Format("%06d|%6d", -42, -42), "-00042|   -42"},
      {Format("%#x %#X %#x", 255, 255, 0), "0xff 0XFF 0"},
      {Format("%.3d|%8.3s|%-4s|", 7, "abcdef", "ab"), "007|     abc|ab  |"},
      {Format("%c%c%3c", 'o', 'k', '!'), "ok  !"},
      {Format("%s|%s", "text", static_cast<const char*>(nullptr)), "text|(null)"},
      {Format("100%% %q %"), "100% q "},
      {Format("%d", -32768), "-32768"},
      {Format("%ld", INT_MIN), "-2147483648"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(c.result, c.expected);
}

TEST(TextFunctions, FormattingStopsAt1024BytesWithTheZero) {
  char buffer[1100];
  std::memset(buffer, 0x88, sizeof buffer);
  const std::string longText(2000, 'a');
  // The 2000 letters are cut to 1023 and the zero takes the last place, so nothing of the %d
  // appears.
  EXPECT_EQ(wsprintf(buffer, "%s%d", longText.c_str(), 5), 1023);
  EXPECT_EQ(buffer[1022], 'a');
  EXPECT_EQ(buffer[1023], '\0');
  for (size_t i = 1024; i < sizeof buffer; ++i) ASSERT_EQ(static_cast<unsigned char>(buffer[i]), 0x88);
  std::memset(buffer, 0x88, sizeof buffer);
  EXPECT_EQ(wsprintf(buffer, "%999999999999999999999d", 1), 1023) << "a huge width is cut";
  EXPECT_EQ(buffer[1023], '\0');
  EXPECT_EQ(static_cast<unsigned char>(buffer[1024]), 0x88);
}

TEST(TextFunctions, LstrcpyCopiesAndMulDivRoundsHalvesAwayFromZero) {
  char buffer[8];
  std::memset(buffer, 0x88, sizeof buffer);
  EXPECT_EQ(lstrcpy(buffer, "abc"), buffer);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(static_cast<unsigned char>(buffer[4]), 0x88);
  EXPECT_EQ(lstrcpy(buffer, nullptr), nullptr);

  // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3. A zero denominator or a result
  // beyond 32 bits gives -1, while 65536 * 65536 needs a wider product in between although its
  // result fits.
  const struct {
    int number, numerator, denominator, expected;
  } cases[] = {
      {5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 3, 2, 11}, {100, 100, 0, -1}, {INT_MAX, 2, 1, -1}, {65536, 65536, 65536, 65536},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
}

}  // namespace
