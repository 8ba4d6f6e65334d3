/*
 * Builds a picture in memory cell by cell, then turns it into plain lines or into terminal escape
 * sequences. Writes find their cell through one bounds check that drops positions outside the
 * picture, so callers may draw partly off its edges. The two renderers index the cells directly
 * and rely on there being columns times rows of them, as BlankPicture arranges.
 */
#include "platform/hosted/text_picture.h"

namespace {

TextCell* CellAt(TextPicture& picture, int column, int row) {
  if (column < 0 || row < 0 || column >= picture.columns || row >= picture.rows) return nullptr;
  return &picture.cells[static_cast<size_t>(row * picture.columns + column)];
}

// The length of the UTF-8 sequence that starts with `lead`.
size_t GlyphBytes(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Starts with a reset, since attributes on a terminal add up: bold with underline becomes "0;1;4",
// and a plain cell just "0".
void AppendStyle(std::string& out, uint8_t style) {
  out += "\x1b[0";
  if (style & kCellBold) out += ";1";
  if (style & kCellDim) out += ";2";
  if (style & kCellUnderline) out += ";4";
  if (style & kCellReverse) out += ";7";
  out += 'm';
}

}  // namespace

TextPicture BlankPicture(int columns, int rows) {
  TextPicture picture;
  picture.columns = columns > 0 ? columns : 0;
  picture.rows = rows > 0 ? rows : 0;
  picture.cells.resize(static_cast<size_t>(picture.columns) * static_cast<size_t>(picture.rows));
  return picture;
}

void PutGlyph(TextPicture& picture, int column, int row, std::string_view glyph, uint8_t style) {
  if (TextCell* cell = CellAt(picture, column, row)) {
    cell->glyph = glyph;
    cell->style = style;
  }
}

void PutText(TextPicture& picture, int column, int row, std::string_view text, uint8_t style, int width) {
  // Column and width advance once per glyph, while the index advances by the glyph's bytes. Glyphs
  // left of the picture still use up width: text put at column -2 loses its first two glyphs and
  // the third lands in column 0.
  for (size_t i = 0; i < text.size() && width > 0; --width, ++column) {
    const size_t bytes = GlyphBytes(static_cast<unsigned char>(text[i]));
    PutGlyph(picture, column, row, text.substr(i, bytes), style);
    i += bytes;
  }
}

void AddStyle(TextPicture& picture, int column, int row, int width, uint8_t style) {
  // Adds to the attributes already there, where PutGlyph replaces them.
  for (int i = 0; i < width; ++i)
    if (TextCell* cell = CellAt(picture, column + i, row)) cell->style |= style;
}

std::string Utf8FromAnsi(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      // A control character becomes a blank, so it still fills one cell and cannot move the
      // cursor.
      out += byte < 0x20 ? ' ' : c;
    } else {
      // The byte value serves as the code point, which needs two bytes from 0x80 on: 0xE9 becomes
      // 0xC3 0xA9.
      out += static_cast<char>(0xC0 | byte >> 6);
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

std::string PlainText(const TextPicture& picture) {
  std::string out;
  for (int row = 0; row < picture.rows; ++row) {
    std::string line;
    for (int column = 0; column < picture.columns; ++column)
      line += picture.cells[static_cast<size_t>(row * picture.columns + column)].glyph;
    // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

std::string TerminalText(const TextPicture& picture, int column, int row) {
  std::string out;
  for (int r = 0; r < picture.rows; ++r) {
    // Terminal positions count from 1, hence the added ones.
    out += "\x1b[" + std::to_string(row + r + 1) + ";" + std::to_string(column + 1) + "H";
    // No cell style equals -1, so each row sets its style at its first cell and after that only
    // where it changes.
    int style = -1;
    for (int c = 0; c < picture.columns; ++c) {
      const TextCell& cell = picture.cells[static_cast<size_t>(r * picture.columns + c)];
      if (cell.style != style) {
        style = cell.style;
        AppendStyle(out, cell.style);
      }
      out += cell.glyph;
    }
    out += "\x1b[0m";
  }
  return out;
}
