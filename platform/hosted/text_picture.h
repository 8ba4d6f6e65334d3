// A picture made of character cells, as a terminal shows it: one glyph and
// a few attributes per cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum CellStyle : uint8_t {
  kCellPlain = 0,
  kCellDim = 1,        // greyed: a disabled control
  kCellReverse = 2,    // the focus
  kCellBold = 4,       // the default push button
  kCellUnderline = 8,  // a mnemonic letter
};

struct TextCell {
  std::string glyph = " ";  // one character, UTF-8
  uint8_t style = kCellPlain;
};

struct TextPicture {
  int columns = 0;
  int rows = 0;
  std::vector<TextCell> cells;  // row by row
};

TextPicture BlankPicture(int columns, int rows);
// Writes UTF-8 glyphs from (column, row) on, clipped to the picture and to
// `width` cells.
void PutText(TextPicture& picture, int column, int row, std::string_view text, uint8_t style, int width);
void PutGlyph(TextPicture& picture, int column, int row, std::string_view glyph, uint8_t style);
void AddStyle(TextPicture& picture, int column, int row, int width, uint8_t style);
// Text from the system's 8-bit character set, in UTF-8.
std::string Utf8FromAnsi(std::string_view text);

// The glyphs only, one line per row, without trailing blanks.
std::string PlainText(const TextPicture& picture);
// Escape sequences that draw the picture with its top left corner at the
// terminal's (column, row), counted from 0.
std::string TerminalText(const TextPicture& picture, int column, int row);
