// The tokens of a resource script: names, numbers, strings, punctuation,
// and preprocessor lines handed over whole.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TokenKind { kEnd, kName, kNumber, kString, kPunctuation, kDirective };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string text;     // the name, the decoded string, the character, or the directive after '#'
  uint32_t number = 0;  // a number's value
  int line = 0;
};

// The fault of a script, thrown by the lexer and the parser and turned into
// the reader's error result.
struct ScriptError {
  int line;
  std::string message;
};

class ScriptLexer {
 public:
  explicit ScriptLexer(std::string_view text) : text_(text) {}
  Token Next();  // throws ScriptError

 private:
  bool SkipSpaceAndComments();  // whether a line break was passed
  Token Directive();
  Token Name();
  Token Number();
  Token String();
  char At(size_t offset) const { return pos_ + offset < text_.size() ? text_[pos_ + offset] : '\0'; }
  bool AtEnd() const { return pos_ >= text_.size(); }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  bool lineStart_ = true;  // nothing but blanks so far on this line
};

std::string DescribeToken(const Token& token);
