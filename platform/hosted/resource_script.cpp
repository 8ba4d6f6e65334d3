#include "platform/hosted/resource_script.h"

#include <map>

#include "platform/hosted/resource_constants.h"
#include "platform/hosted/resource_script_lexer.h"
#include "platform/hosted/same_name.h"

namespace {

using Defines = std::map<std::string, uint32_t, std::less<>>;

// Changes only ASCII a to z, whatever the locale; other bytes pass through untouched, so names
// with accented letters keep them as written.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// Bounds the recursion of Unary() so that a long run of '(' , '-' or '~' ends in an error message
// and not in an exhausted stack.
constexpr int kMaxExpressionDepth = 64;
// A 16-bit dialog template counts its controls in one byte.
constexpr size_t kMaxControls = 255;

// The statements that create one kind of control with fixed defaults.
struct ShortControl {
  // Compared with the statement's word after that has been converted to upper case, so entries
  // must be in upper case.
  std::string_view keyword;
  std::string_view className;
  // The bits peculiar to this statement; Control() adds WS_CHILD and WS_VISIBLE to every entry.
  uint32_t style;
};

// Adding a statement here is enough for Control() to accept it, provided it takes text, id,
// rectangle and an optional style tail in that order.
constexpr ShortControl kShortControls[] = {
    {"LTEXT", "STATIC", SS_LEFT | WS_GROUP},
    {"CTEXT", "STATIC", SS_CENTER | WS_GROUP},
    {"RTEXT", "STATIC", SS_RIGHT | WS_GROUP},
    {"PUSHBUTTON", "BUTTON", BS_PUSHBUTTON | WS_TABSTOP},
    {"DEFPUSHBUTTON", "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON | WS_TABSTOP},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP},
};

constexpr std::string_view kPredefinedClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};

// Accepted after the resource type and dropped: no field of the result records them.
constexpr std::string_view kMemoryFlags[] = {"MOVEABLE", "FIXED",      "PURE",       "IMPURE",
                                             "PRELOAD",  "LOADONCALL", "DISCARDABLE"};

// A method that reads a construct starts at its first token and leaves the token after it unread,
// so methods can be chained freely. Optional parts are tested with the Take functions, which
// consume on a match alone, and required parts with the Expect functions, which throw otherwise. A
// second, short-lived Parser evaluates the body of each #define and shares the same table of
// definitions.
class Parser {
 public:
  // `directives`: whether '#' lines are honoured (the script) or refused
  // (the body of a #define, which is one line).
  Parser(std::string_view text, Defines& defines, bool directives)
      : lexer_(text), defines_(defines), directives_(directives) {}

  ResourceScript Script();
  uint32_t Expression();
  bool AtScriptEnd() { return Peek().kind == TokenKind::kEnd; }

 private:
  const Token& Peek();
  Token Take();
  bool TakePunctuation(char c);
  bool TakeWord(std::string_view word);
  bool PeekWord(std::string_view word);
  [[noreturn]] void Fail(const Token& token, const std::string& message);
  void Expect(char c, const char* after);
  std::string ExpectString(const char* what);
  std::string ExpectName(const char* what);
  void ExpectBegin(const char* what);
  bool TakeEnd(const char* what);

  void HandleDirective(const Token& token);
  std::optional<uint32_t> Resolve(std::string_view name) const;
  uint32_t Or(int depth);
  uint32_t And(int depth);
  uint32_t Sum(int depth);
  uint32_t Unary(int depth);
  uint32_t Style(uint32_t base);
  uint16_t Word(const char* what);
  uint16_t Id(const char* what);
  int16_t Coordinate(const char* what);
  void Rectangle(int16_t& x, int16_t& y, int16_t& cx, int16_t& cy);

  void Resource(ResourceScript& script);
  void SkipMemoryFlags();
  VersionResource VersionInfo(uint16_t id);
  void VersionNumber(uint32_t& ms, uint32_t& ls);
  void StringFileInfo(VersionResource& version);
  void VarFileInfo(VersionResource& version);
  DialogTemplate Dialog(bool extended);
  DialogControl Control();
  void ControlTail(DialogControl& control, uint32_t base);

  ScriptLexer lexer_;
  // Owned by the caller and shared with the parsers of #define bodies, so it must outlive this
  // object.
  Defines& defines_;
  bool directives_;
  // The one token of lookahead; empty means that the next Peek() has to ask the lexer.
  std::optional<Token> peeked_;
};

// ---- Tokens ----------------------------------------------------------------

const Token& Parser::Peek() {
  // Loops because several directives may stand in a row. Each is carried out at once, before the
  // next token is looked at, so a name defined on the line above a statement is already known when
  // that statement is read.
  while (!peeked_) {
    Token token = lexer_.Next();
    if (token.kind == TokenKind::kDirective) {
      if (!directives_) Fail(token, "a '#' line here");
      HandleDirective(token);
      continue;
    }
    peeked_ = std::move(token);
  }
  return *peeked_;
}

// Returns the token by value and empties the lookahead, so a reference from an earlier Peek() must
// not be used after this call. Callers that need the token for a later message copy it first.
Token Parser::Take() {
  Peek();
  Token token = std::move(*peeked_);
  peeked_.reset();
  return token;
}

bool Parser::TakePunctuation(char c) {
  const Token& token = Peek();
  if (token.kind != TokenKind::kPunctuation || token.text[0] != c) return false;
  Take();
  return true;
}

bool Parser::PeekWord(std::string_view word) {
  const Token& token = Peek();
  return token.kind == TokenKind::kName && SameNameIgnoringCase(token.text, word);
}

bool Parser::TakeWord(std::string_view word) {
  if (!PeekWord(word)) return false;
  Take();
  return true;
}

void Parser::Fail(const Token& token, const std::string& message) { throw ScriptError{token.line, message}; }

void Parser::Expect(char c, const char* after) {
  if (!TakePunctuation(c))
    Fail(Peek(), std::string("expected '") + c + "' after " + after + ", found " + DescribeToken(Peek()));
}

std::string Parser::ExpectString(const char* what) {
  if (Peek().kind != TokenKind::kString)
    Fail(Peek(), std::string("expected ") + what + " (a string), found " + DescribeToken(Peek()));
  return Take().text;
}

std::string Parser::ExpectName(const char* what) {
  if (Peek().kind != TokenKind::kName)
    Fail(Peek(), std::string("expected ") + what + ", found " + DescribeToken(Peek()));
  return Take().text;
}

void Parser::ExpectBegin(const char* what) {
  if (!TakeWord("BEGIN") && !TakePunctuation('{'))
    Fail(Peek(), std::string("expected BEGIN or '{' to open ") + what + ", found " + DescribeToken(Peek()));
}

// Whether the block being read ends here; the end of the script inside a
// block is a fault.
bool Parser::TakeEnd(const char* what) {
  // Consumes the closing word or brace, so a caller's loop ends with the block fully read. END and
  // '}' are interchangeable, and neither has to match the way the block was opened.
  if (TakeWord("END") || TakePunctuation('}')) return true;
  if (AtScriptEnd()) Fail(Peek(), std::string("the script ends inside ") + what + " (END missing)");
  return false;
}

// #include and #pragma are left to the Windows build's compiler; #define of
// a number is honoured, other definitions are skipped; conditionals are
// refused, since skipping them would read both branches.
void Parser::HandleDirective(const Token& token) {
  // The text starts after the '#', so blanks between it and the directive's name are skipped here,
  // and a lone '#' is ignored as an empty directive.
  const std::string& line = token.text;
  size_t pos = line.find_first_not_of(" \t");
  if (pos == std::string::npos) return;
  size_t end = pos;
  while (end < line.size() && ((line[end] >= 'a' && line[end] <= 'z') || line[end] == '_')) ++end;
  const std::string directive = line.substr(pos, end - pos);
  if (directive == "include" || directive == "pragma") return;
  if (directive != "define" && directive != "undef")
    Fail(token, "unsupported directive #" + (directive.empty() ? line.substr(pos, 1) : directive));

  // A separate lexer reads the name, leaving this parser's own lexer and lookahead undisturbed. A
  // lexer fault is swallowed here so that the error reported below carries the script's line and
  // not one counted within this fragment.
  ScriptLexer words(std::string_view(line).substr(end));
  Token name;
  try {
    name = words.Next();
  } catch (const ScriptError&) {
  }
  if (name.kind != TokenKind::kName) Fail(token, "#" + directive + " without a name");
  if (directive == "undef") {
    defines_.erase(name.text);
    return;
  }
  // Finds where the name ends in the raw line, because a '(' directly after it marks a macro with
  // arguments, while "#define X (1+2)" has a blank there and is an ordinary value.
  const size_t nameEnd = line.find(name.text, end) + name.text.size();
  if (nameEnd < line.size() && line[nameEnd] == '(') return;  // a macro with arguments
  try {
    // The body is evaluated now and stored as a number, not as text. With A defined as 2, "#define
    // B A + 1" stores 3, and a later change of A leaves B at 3.
    Parser body(std::string_view(line).substr(nameEnd), defines_, false);
    const uint32_t value = body.Expression();
    // The value counts only if nothing follows it: "#define X 5 6" defines nothing.
    if (body.AtScriptEnd()) defines_[name.text] = value;
  } catch (const ScriptError&) {
    // Not a number: the Windows build may use it; this reader does not.
  }
}

// ---- Expressions -----------------------------------------------------------
// Arithmetic is on 32 bits and wraps, as the resource compiler's does.

std::optional<uint32_t> Parser::Resolve(std::string_view name) const {
  // The script's own definitions come first, so they hide a built-in constant of the same name.
  // Both lookups are case-sensitive.
  if (const auto found = defines_.find(name); found != defines_.end()) return found->second;
  return ResourceConstant(name);
}

uint32_t Parser::Expression() { return Or(0); }

// Or, And, Sum and Unary form the precedence ladder, loosest first, as in C. "1 | 6 & 3 + 1" is
// read as 1 | (6 & (3 + 1)), which gives 1 | 4, or 5.
uint32_t Parser::Or(int depth) {
  uint32_t value = And(depth);
  while (TakePunctuation('|')) value |= And(depth);
  return value;
}

uint32_t Parser::And(int depth) {
  uint32_t value = Sum(depth);
  while (TakePunctuation('&')) value &= Sum(depth);
  return value;
}

// Works from left to right, so 10 - 3 - 2 is 5. Looping keeps a long sum from adding to the
// recursion depth.
uint32_t Parser::Sum(int depth) {
  uint32_t value = Unary(depth);
  for (;;) {
    if (TakePunctuation('+')) {
      value += Unary(depth);
    } else if (TakePunctuation('-')) {
      value -= Unary(depth);
    } else {
      return value;
    }
  }
}

uint32_t Parser::Unary(int depth) {
  if (depth > kMaxExpressionDepth) Fail(Peek(), "expression nested too deeply");
  const Token token = Take();
  if (token.kind == TokenKind::kNumber) return token.number;
  if (token.kind == TokenKind::kName) {
    if (const std::optional<uint32_t> value = Resolve(token.text)) return *value;
    Fail(token, "unknown name '" + token.text + "'");
  }
  if (token.kind == TokenKind::kPunctuation) {
    switch (token.text[0]) {
      case '-': return 0u - Unary(depth + 1);
      case '~': return ~Unary(depth + 1);
      case '(': {
        const uint32_t value = Or(depth + 1);
        Expect(')', "a parenthesised expression");
        return value;
      }
      default: break;
    }
  }
  Fail(token, "expected a number, found " + DescribeToken(token));
}

// Style bits joined with '|' onto the statement's defaults; "NOT x" clears x.
uint32_t Parser::Style(uint32_t base) {
  // Terms are applied from left to right. With WS_CHILD and WS_VISIBLE as the base, 0x50000000,
  // "NOT WS_VISIBLE | WS_BORDER" first gives 0x40000000 and then 0x40800000.
  uint32_t style = base;
  do {
    if (TakeWord("NOT")) {
      // Calls And() and not Expression(), which would swallow the following '|' terms and make NOT
      // clear those as well.
      style &= ~And(0);
    } else {
      style |= And(0);
    }
  } while (TakePunctuation('|'));
  return style;
}

uint16_t Parser::Word(const char* what) {
  const Token& at = Peek();
  // The line is saved before the expression is read, because that consumes the token to which the
  // reference points. Id() and Coordinate() do the same.
  const int line = at.line;
  const uint32_t value = Expression();
  // The value is compared unsigned, so a negative number is refused here: -1 arrives as
  // 0xFFFFFFFF.
  if (value > 0xFFFF) throw ScriptError{line, std::string(what) + " does not fit 16 bits"};
  return static_cast<uint16_t>(value);
}

// An id may be written as -1; 16 bits either way.
uint16_t Parser::Id(const char* what) {
  const int line = Peek().line;
  const auto value = static_cast<int32_t>(Expression());
  if (value < -32768 || value > 65535) throw ScriptError{line, std::string(what) + " does not fit 16 bits"};
  return static_cast<uint16_t>(value);
}

int16_t Parser::Coordinate(const char* what) {
  const int line = Peek().line;
  const auto value = static_cast<int32_t>(Expression());
  if (value < -32768 || value > 32767) throw ScriptError{line, std::string(what) + " outside -32768 to 32767"};
  return static_cast<int16_t>(value);
}

void Parser::Rectangle(int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
  x = Coordinate("the x position");
  Expect(',', "the x position");
  y = Coordinate("the y position");
  Expect(',', "the y position");
  cx = Coordinate("the width");
  Expect(',', "the width");
  cy = Coordinate("the height");
}

// ---- Resources -------------------------------------------------------------

ResourceScript Parser::Script() {
  ResourceScript script;
  while (!AtScriptEnd()) Resource(script);
  return script;
}

void Parser::Resource(ResourceScript& script) {
  const Token name = Take();
  uint16_t id = 0;
  std::string textName;
  if (name.kind == TokenKind::kNumber) {
    if (name.number > 0xFFFF) Fail(name, "resource number does not fit 16 bits");
    id = static_cast<uint16_t>(name.number);
  } else if (name.kind == TokenKind::kName) {
    if (const std::optional<uint32_t> value = Resolve(name.text)) {
      if (*value > 0xFFFF) Fail(name, "resource number does not fit 16 bits");
      id = static_cast<uint16_t>(*value);
    } else {
      textName = UpperCase(name.text);
    }
  } else {
    Fail(name, "expected a resource name or number, found " + DescribeToken(name));
  }

  const Token type = Take();
  if (type.kind == TokenKind::kName && SameNameIgnoringCase(type.text, "VERSIONINFO")) {
    if (script.version) Fail(type, "a second VERSIONINFO");
    if (!textName.empty()) Fail(name, "a VERSIONINFO needs a number, not a name");
    script.version = VersionInfo(id);
  } else if (type.kind == TokenKind::kName &&
             (SameNameIgnoringCase(type.text, "DIALOG") || SameNameIgnoringCase(type.text, "DIALOGEX"))) {
    DialogTemplate dialog = Dialog(SameNameIgnoringCase(type.text, "DIALOGEX"));
    dialog.id = id;
    dialog.name = textName;
    for (const DialogTemplate& other : script.dialogs)
      if (other.id == dialog.id && other.name == dialog.name) Fail(name, "a second dialog with the same id or name");
    script.dialogs.push_back(std::move(dialog));
  } else {
    Fail(type, "expected VERSIONINFO, DIALOG or DIALOGEX, found " + DescribeToken(type));
  }
}

void Parser::SkipMemoryFlags() {
  // Each pass takes at most one flag, since the short circuit stops after a match. Passes repeat
  // until one takes nothing, which allows flags in any order and number.
  for (bool skipped = true; skipped;) {
    skipped = false;
    for (const std::string_view flag : kMemoryFlags) skipped = skipped || TakeWord(flag);
  }
}

// ---- VERSIONINFO -----------------------------------------------------------

VersionResource Parser::VersionInfo(uint16_t id) {
  VersionResource version;
  version.id = id;
  SkipMemoryFlags();
  // The fixed statements may come in any order, and a repeated one overwrites the earlier value.
  // If the script ends here, ExpectName() fails, so the loop cannot run on.
  while (!PeekWord("BEGIN") && !(Peek().kind == TokenKind::kPunctuation && Peek().text[0] == '{')) {
    const Token statement = Peek();
    const std::string word = UpperCase(ExpectName("a VERSIONINFO statement or BEGIN"));
    if (word == "FILEVERSION") {
      VersionNumber(version.fileVersionMS, version.fileVersionLS);
    } else if (word == "PRODUCTVERSION") {
      VersionNumber(version.productVersionMS, version.productVersionLS);
    } else if (word == "FILEFLAGSMASK") {
      version.fileFlagsMask = Expression();
    } else if (word == "FILEFLAGS") {
      version.fileFlags = Expression();
    } else if (word == "FILEOS") {
      version.fileOS = Expression();
    } else if (word == "FILETYPE") {
      version.fileType = Expression();
    } else if (word == "FILESUBTYPE") {
      version.fileSubtype = Expression();
    } else {
      Fail(statement, "unknown VERSIONINFO statement " + DescribeToken(statement));
    }
  }
  ExpectBegin("the VERSIONINFO");
  while (!TakeEnd("the VERSIONINFO")) {
    if (!TakeWord("BLOCK")) Fail(Peek(), "expected BLOCK or END, found " + DescribeToken(Peek()));
    const Token blockToken = Peek();
    const std::string block = ExpectString("the block's name");
    if (SameNameIgnoringCase(block, "StringFileInfo")) {
      StringFileInfo(version);
    } else if (SameNameIgnoringCase(block, "VarFileInfo")) {
      VarFileInfo(version);
    } else {
      Fail(blockToken, "unknown block \"" + block + "\"");
    }
  }
  return version;
}

// a[, b[, c[, d]]]: a.b in the high double word, c.d in the low one.
void Parser::VersionNumber(uint32_t& ms, uint32_t& ls) {
  // Omitted parts stay 0. "3,10,0,103" gives 0x0003000A and 0x00000067, and "4" alone gives
  // 0x00040000 and 0. The parts are widened before the shift, because a value of 0x8000 or more
  // would overflow a signed int.
  uint16_t parts[4] = {};
  parts[0] = Word("a version number");
  for (int i = 1; i < 4 && TakePunctuation(','); ++i) parts[i] = Word("a version number");
  ms = uint32_t{parts[0]} << 16 | parts[1];
  ls = uint32_t{parts[2]} << 16 | parts[3];
}

// Reads two levels of blocks: one string table per BLOCK, and one key with its text per VALUE.
// Tables and strings keep the script's order, repeated keys are kept as separate entries, and the
// language is stored as written.
void Parser::StringFileInfo(VersionResource& version) {
  ExpectBegin("\"StringFileInfo\"");
  while (!TakeEnd("\"StringFileInfo\"")) {
    if (!TakeWord("BLOCK")) Fail(Peek(), "expected BLOCK or END, found " + DescribeToken(Peek()));
    VersionStringTable table;
    table.language = ExpectString("the language and code page");
    ExpectBegin("a string table");
    while (!TakeEnd("a string table")) {
      if (!TakeWord("VALUE")) Fail(Peek(), "expected VALUE or END, found " + DescribeToken(Peek()));
      VersionString value;
      value.key = ExpectString("the value's key");
      Expect(',', "the value's key");
      value.text = ExpectString("the value's text");
      table.strings.push_back(std::move(value));
    }
    version.stringTables.push_back(std::move(table));
  }
}

void Parser::VarFileInfo(VersionResource& version) {
  ExpectBegin("\"VarFileInfo\"");
  while (!TakeEnd("\"VarFileInfo\"")) {
    if (!TakeWord("VALUE")) Fail(Peek(), "expected VALUE or END, found " + DescribeToken(Peek()));
    const Token keyToken = Peek();
    if (!SameNameIgnoringCase(ExpectString("the value's key"), "Translation"))
      Fail(keyToken, "only \"Translation\" is known in \"VarFileInfo\"");
    // Each pair brings its own leading comma, so the loop only peeks at it and the next round
    // consumes it. "1033, 1252, 1031, 1252" gives two pairs; a language without a code page fails
    // at the missing comma.
    do {
      Expect(',', "the translation");
      VersionTranslation translation{};
      translation.language = Word("a language");
      Expect(',', "the language");
      translation.codePage = Word("a code page");
      version.translations.push_back(translation);
    } while (Peek().kind == TokenKind::kPunctuation && Peek().text[0] == ',');
  }
}

// ---- DIALOG and DIALOGEX ---------------------------------------------------

DialogTemplate Parser::Dialog(bool extended) {
  DialogTemplate dialog;
  dialog.extended = extended;
  SkipMemoryFlags();
  Rectangle(dialog.x, dialog.y, dialog.cx, dialog.cy);
  bool styleGiven = false;
  bool captionGiven = false;
  // The statements before BEGIN may come in any order. Style bits that depend on several of them
  // are therefore settled after the loop.
  while (!PeekWord("BEGIN") && !(Peek().kind == TokenKind::kPunctuation && Peek().text[0] == '{')) {
    const Token statement = Peek();
    const std::string word = UpperCase(ExpectName("a dialog statement or BEGIN"));
    if (word == "STYLE") {
      dialog.style = Style(0);
      styleGiven = true;
    } else if (word == "EXSTYLE") {
      dialog.exStyle = Expression();
    } else if (word == "CAPTION") {
      dialog.caption = ExpectString("the caption");
      captionGiven = true;
    } else if (word == "FONT") {
      dialog.fontSize = Word("the font size");
      Expect(',', "the font size");
      dialog.fontName = ExpectString("the font name");
      // The further font fields belong to DIALOGEX. In a plain DIALOG the comma stays unread, and
      // the loop then rejects it as an unknown statement. A weight must be followed by the italic
      // flag, while the character set is optional.
      if (extended && TakePunctuation(',')) {
        dialog.fontWeight = Word("the font weight");
        Expect(',', "the font weight");
        dialog.fontItalic = Expression() != 0;
        if (TakePunctuation(',')) {
          const uint16_t charset = Word("the character set");
          if (charset > 0xFF) Fail(statement, "the character set does not fit 8 bits");
          dialog.fontCharset = static_cast<uint8_t>(charset);
        }
      }
    } else {
      Fail(statement, "unknown dialog statement " + DescribeToken(statement));
    }
  }
  // The resource compiler's defaults: a popup with border and system menu
  // unless STYLE says otherwise; CAPTION and FONT add their style bits.
  if (!styleGiven) dialog.style = kWsPopup | kWsBorder | kWsSysMenu;
  if (captionGiven) dialog.style |= kWsCaption;
  if (!dialog.fontName.empty()) dialog.style |= kDsSetFont;

  ExpectBegin("the dialog's controls");
  while (!TakeEnd("the dialog's controls")) {
    // Checked after TakeEnd() and before another control is read, so exactly 255 controls are
    // accepted.
    if (dialog.controls.size() == kMaxControls) Fail(Peek(), "more than 255 controls in a dialog");
    dialog.controls.push_back(Control());
  }
  return dialog;
}

// Three layouts are told apart by the first word: CONTROL names its class and style before the
// rectangle, ICON may leave out its size, and the short statements take class and style from the
// table.
DialogControl Parser::Control() {
  const Token statement = Peek();
  const std::string word = UpperCase(ExpectName("a control statement or END"));
  DialogControl control;
  if (word == "CONTROL") {
    control.text = ExpectString("the control's text");
    Expect(',', "the control's text");
    control.id = Id("the control id");
    Expect(',', "the control id");
    const Token classToken = Take();
    if (classToken.kind == TokenKind::kString) {
      control.className = classToken.text;
    } else if (classToken.kind == TokenKind::kName) {
      control.className = classToken.text;
    } else {
      Fail(classToken, "expected the control's class, found " + DescribeToken(classToken));
    }
    // The system's own classes are ids in a template, whatever the spelling.
    bool predefined = false;
    for (const std::string_view name : kPredefinedClasses)
      predefined = predefined || SameNameIgnoringCase(name, control.className);
    // System classes are stored in upper case, so "button" and BUTTON give the same result. Other
    // quoted names keep their spelling, while an unquoted one is an error.
    if (predefined) {
      control.className = UpperCase(control.className);
    } else if (classToken.kind == TokenKind::kName) {
      Fail(classToken, "unknown control class '" + classToken.text + "'");
    }
    Expect(',', "the control's class");
    // Child and visible are the starting bits, so a control is hidden by writing NOT WS_VISIBLE,
    // not by leaving WS_VISIBLE out.
    control.style = Style(kWsChild | kWsVisible);
    Expect(',', "the control's style");
    Rectangle(control.x, control.y, control.cx, control.cy);
    if (TakePunctuation(',')) control.exStyle = Expression();
    return control;
  }
  if (word == "ICON") {
    const Token name = Take();
    if (name.kind != TokenKind::kString && name.kind != TokenKind::kName)
      Fail(name, "expected the icon's name, found " + DescribeToken(name));
    control.text = name.text;
    control.className = "STATIC";
    Expect(',', "the icon's name");
    control.id = Id("the control id");
    Expect(',', "the control id");
    control.x = Coordinate("the x position");
    Expect(',', "the x position");
    control.y = Coordinate("the y position");
    control.style = kSsIcon | kWsChild | kWsVisible;
    // Without a size, cx and cy keep the values a new DialogControl has. A style can follow only
    // when both are given.
    if (TakePunctuation(',')) {
      control.cx = Coordinate("the width");
      Expect(',', "the width");
      control.cy = Coordinate("the height");
      if (TakePunctuation(',')) ControlTail(control, control.style);
    }
    return control;
  }
  for (const ShortControl& kind : kShortControls) {
    if (word != kind.keyword) continue;
    control.className = kind.className;
    control.text = ExpectString("the control's text");
    Expect(',', "the control's text");
    control.id = Id("the control id");
    Expect(',', "the control id");
    Rectangle(control.x, control.y, control.cx, control.cy);
    // Set before the tail is read, because the tail starts from this value and may clear bits from
    // it with NOT.
    control.style = kind.style | kWsChild | kWsVisible;
    if (TakePunctuation(',')) ControlTail(control, control.style);
    return control;
  }
  Fail(statement, "unknown control statement " + DescribeToken(statement));
}

// style[, exstyle] after a short control statement's rectangle.
void Parser::ControlTail(DialogControl& control, uint32_t base) {
  control.style = Style(base);
  if (TakePunctuation(',')) control.exStyle = Expression();
}

}  // namespace

ResourceScriptResult ParseResourceScript(std::string_view text) {
  ResourceScriptResult result;
  // Fresh for each call, so definitions do not carry over from one script to the next. It is
  // declared outside the try block and outlives the parser that refers to it.
  Defines defines;
  try {
    // The assignment happens only when the whole text has been read. After a fault, result.script
    // stays as it was created, with none of the resources read before the error.
    result.script = Parser(text, defines, true).Script();
  } catch (const ScriptError& error) {
    result.errorLine = error.line;
    result.error = "line " + std::to_string(error.line) + ": " + error.message;
  }
  return result;
}

// The pointer leads into script.dialogs, so it is valid only while that script exists and its list
// is unchanged.
const DialogTemplate* FindDialog(const ResourceScript& script, uint16_t id) {
  // Named dialogs carry id 0, so the test for an empty name keeps a search for 0 from returning
  // one of them.
  for (const DialogTemplate& dialog : script.dialogs)
    if (dialog.name.empty() && dialog.id == id) return &dialog;
  return nullptr;
}
