#include "platform/hosted/resource_script_lexer.h"

#include <cstdio>

namespace {

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// The -1 also comes back for the '\0' that At gives past the end, which is what stops the digit
// loop in Number.
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes outside 0x21 to 0x7E are shown by value, so a blank reads "byte 0x20". The cast keeps a
// negative char from being printed as a sign-extended int.
std::string DescribeCharacter(char c) {
  if (c >= 0x21 && c <= 0x7E) return std::string("'") + c + "'";
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(c));
  return std::string("byte ") + hex;
}

constexpr std::string_view kPunctuation = ",|{}()-+~&";

}  // namespace

std::string DescribeToken(const Token& token) {
  switch (token.kind) {
    case TokenKind::kEnd: return "the end of the script";
    case TokenKind::kName: return "'" + token.text + "'";
    case TokenKind::kNumber: return std::to_string(token.number);
    case TokenKind::kString: return "a string";
    case TokenKind::kPunctuation: return "'" + token.text + "'";
    case TokenKind::kDirective: return "a '#' line";
  }
  return "?";
}

bool ScriptLexer::SkipSpaceAndComments() {
  bool newLine = false;
  while (!AtEnd()) {
    const char c = At(0);
    if (c == '\n') {
      ++line_;
      ++pos_;
      newLine = true;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && At(1) == '/') {
      while (!AtEnd() && At(0) != '\n') ++pos_;
    } else if (c == '/' && At(1) == '*') {
      // An unterminated comment is noticed only at the end of the text, so the line where it
      // opened is kept for the message.
      const int startLine = line_;
      pos_ += 2;
      while (!(At(0) == '*' && At(1) == '/')) {
        if (AtEnd()) throw ScriptError{startLine, "unterminated /* comment"};
        if (At(0) == '\n') ++line_;
        ++pos_;
      }
      pos_ += 2;
    } else {
      break;
    }
  }
  return newLine;
}

Token ScriptLexer::Next() {
  if (SkipSpaceAndComments()) lineStart_ = true;
  // The position does not move here, so further calls keep returning kEnd.
  if (AtEnd()) return {TokenKind::kEnd, "", 0, line_};
  const bool atLineStart = lineStart_;
  lineStart_ = false;
  const char c = At(0);
  if (c == '#' && atLineStart) return Directive();
  if (IsNameStart(c)) return Name();
  if (IsDigit(c)) return Number();
  if (c == '"') return String();
  if (kPunctuation.find(c) != std::string_view::npos) {
    ++pos_;
    return {TokenKind::kPunctuation, std::string(1, c), 0, line_};
  }
  throw ScriptError{line_, "unexpected " + DescribeCharacter(c)};
}

// The line after '#', with backslash-continued lines joined.
Token ScriptLexer::Directive() {
  Token token{TokenKind::kDirective, "", 0, line_};
  ++pos_;
  // The '\n' is left for SkipSpaceAndComments, which counts it and marks the next line start.
  while (!AtEnd() && At(0) != '\n') {
    if (At(0) == '\\' && (At(1) == '\n' || (At(1) == '\r' && At(2) == '\n'))) {
      pos_ += At(1) == '\n' ? 2 : 3;
      // Joined lines still count, so later tokens keep their true line; this token keeps the line
      // of its '#'.
      ++line_;
      token.text += ' ';
      continue;
    }
    token.text += At(0);
    ++pos_;
  }
  return token;
}

Token ScriptLexer::Name() {
  const size_t start = pos_;
  while (IsNameChar(At(0))) ++pos_;
  return {TokenKind::kName, std::string(text_.substr(start, pos_ - start)), 0, line_};
}

// Decimal or 0x hexadecimal, with C's L and U suffixes allowed.
Token ScriptLexer::Number() {
  uint64_t value = 0;
  // Set at the first step past 32 bits and never cleared, so a digit run long enough to wrap the
  // 64-bit value is still refused.
  bool tooLarge = false;
  if (At(0) == '0' && (At(1) == 'x' || At(1) == 'X')) {
    pos_ += 2;
    if (HexDigit(At(0)) < 0) throw ScriptError{line_, "0x without hexadecimal digits"};
    for (int digit; (digit = HexDigit(At(0))) >= 0; ++pos_) {
      value = value * 16 + static_cast<uint64_t>(digit);
      tooLarge = tooLarge || value > 0xFFFFFFFFu;
    }
  } else {
    // A leading zero does not mean octal here: 010 is ten.
    for (; IsDigit(At(0)); ++pos_) {
      value = value * 10 + static_cast<uint64_t>(At(0) - '0');
      tooLarge = tooLarge || value > 0xFFFFFFFFu;
    }
  }
  if (tooLarge) throw ScriptError{line_, "number larger than 32 bits"};
  while (At(0) == 'L' || At(0) == 'l' || At(0) == 'U' || At(0) == 'u') ++pos_;
  // Refuses a name glued to a number, such as 12ab, instead of splitting it into two tokens.
  if (IsNameChar(At(0))) throw ScriptError{line_, "malformed number"};
  return {TokenKind::kNumber, "", static_cast<uint32_t>(value), line_};
}

// "" stands for one quote; \n, \t, \r, \\ and \" for their characters.
Token ScriptLexer::String() {
  Token token{TokenKind::kString, "", 0, line_};
  ++pos_;
  for (;;) {
    if (AtEnd() || At(0) == '\n') throw ScriptError{token.line, "unterminated string"};
    const char c = At(0);
    if (c == '"') {
      if (At(1) != '"') {
        ++pos_;
        return token;
      }
      token.text += '"';
      pos_ += 2;
    } else if (c == '\\') {
      const char escaped = At(1);
      switch (escaped) {
        case 'n': token.text += '\n'; break;
        case 't': token.text += '\t'; break;
        case 'r': token.text += '\r'; break;
        case '\\': token.text += '\\'; break;
        case '"': token.text += '"'; break;
        default: throw ScriptError{line_, "unknown escape: " + DescribeCharacter(escaped) + " after '\\'"};
      }
      pos_ += 2;
    } else if (c == '\0') {
      throw ScriptError{line_, "zero byte in a string"};
    } else {
      token.text += c;
      ++pos_;
    }
  }
}
