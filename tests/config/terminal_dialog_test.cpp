// The dialogs at a terminal: the pictures of the three templates, and keys
// that work the Configure dialog and the About box.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver/resources/vavirave_resources.h"
#include "driver/resources/vavirave_version.h"
#include "platform/hosted/dialog_model.h"
#include "platform/hosted/dialog_picture.h"
#include "platform/hosted/dialog_terminal.h"
#include "tests/config/config_fixture.h"

namespace {

// Keys waiting in a pipe, and a file that takes what is drawn.
class FakeTerminal {
 public:
  // The keys are written before anyone reads them, so they have to fit in the pipe's buffer, or
  // write would block.
  explicit FakeTerminal(const std::string& keys) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    EXPECT_EQ(write(ends[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    // With the write end closed, a reader gets the end of input after the last key instead of
    // waiting; the cases that run out of keys depend on it.
    close(ends[1]);
    input_ = ends[0];
    output_ = std::tmpfile();
  }
  ~FakeTerminal() {
    close(input_);
    std::fclose(output_);
  }
  // Hands out descriptors this object still owns, so the channel must not be used after the
  // terminal is gone.
  TerminalChannel Channel() const { return {input_, fileno(output_)}; }
  std::string Drawn() const {
    std::fflush(output_);
    std::string text;
    // Drawing through the descriptor leaves the shared file position at the end, so reading has to
    // start again from the beginning.
    std::rewind(output_);
    for (int c; (c = std::fgetc(output_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  int input_ = -1;
  std::FILE* output_ = nullptr;
};

// The picture's texts with the frames taken out and every run of blanks
// made one.
std::string WithoutFrames(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    // The cast keeps the bytes above 127 in UTF-8 glyphs from reaching isspace as negative values,
    // which it does not accept.
    bool blank = std::isspace(static_cast<unsigned char>(text[i])) != 0;
    size_t length = 1;
    // A frame glyph takes three bytes in UTF-8, so a match skips its full length; a step of one
    // byte would leave two stray bytes in the text. A bar, two blanks and OK come out as one blank
    // and OK.
    for (const std::string_view glyph : {"│", "─", "┌", "┐", "└", "┘"})
      if (text.compare(i, glyph.size(), glyph) == 0) {
        blank = true;
        length = glyph.size();
      }
    if (!blank)
      out += text[i];
    else if (out.empty() || out.back() != ' ')
      out += ' ';
    i += length;
  }
  return out;
}

// The style of the first cell of `needle` in the picture's rows; -1 when the
// text is not there.
int StyleAt(const TextPicture& picture, const std::string& needle) {
  for (int row = 0; row < picture.rows; ++row) {
    std::string line;
    // Cells can hold glyphs of several bytes, so a byte offset in the line is not a column. This
    // list keeps the offset of each column: for a bar, a blank and OK it is 0, 3, 4, 5, and a
    // match at byte 4 is column 2.
    std::vector<size_t> starts;
    for (int column = 0; column < picture.columns; ++column) {
      starts.push_back(line.size());
      line += picture.cells[static_cast<size_t>(row * picture.columns + column)].glyph;
    }
    // The topmost row with the text wins, and within it the leftmost match.
    const size_t at = line.find(needle);
    if (at == std::string::npos) continue;
    const auto column = std::find(starts.begin(), starts.end(), at) - starts.begin();
    return picture.cells[static_cast<size_t>(row * picture.columns + column)].style;
  }
  return -1;
}

TEST(DialogPictures, EveryTemplateFitsAnEightyByTwentyFourTerminalWithAllItsTexts) {
  const ResourceScriptResult parsed = ParseResourceScript(kVaviraveResourceScript);
  ASSERT_TRUE(parsed.script) << parsed.error;
  for (const uint16_t id : {uint16_t{100}, uint16_t{200}, uint16_t{300}}) {
    const DialogTemplate* dialogTemplate = FindDialog(*parsed.script, id);
    ASSERT_NE(dialogTemplate, nullptr) << id;
    const std::optional<DialogWindow> dialog = MakeDialogWindow(*dialogTemplate, nullptr);
    ASSERT_TRUE(dialog) << id;
    // One row of the terminal is kept for the line of help.
    const TextPicture picture = DrawDialog(*dialog, -1, 80, 23);
    EXPECT_LE(picture.columns, 80) << id;
    EXPECT_LE(picture.rows, 23) << id;
    const std::string shown = WithoutFrames(PlainText(picture));
    EXPECT_NE(shown.find(dialogTemplate->caption), std::string::npos) << id;
    for (const DialogItem& item : dialog->items) {
      std::string text = ShownText(item);
      if (text.empty()) continue;
      // Trailing blanks are dropped, since a run of them shrinks to one in the shown text and
      // would not be found. For a text of blanks alone npos + 1 is 0, so it becomes empty.
      text.erase(text.find_last_not_of(' ') + 1);
      if (item.kind == ControlKind::PushButton) text = "[ " + text + " ]";
      // No button is checked yet in a window made straight from its template, so the empty mark is
      // expected.
      if (item.kind == ControlKind::RadioButton) text = "( ) " + text;
      EXPECT_NE(shown.find(text), std::string::npos) << id << ": " << text << "\n" << PlainText(picture);
    }
  }
}

TEST_F(ConfigTest, TheDrawnDialogShowsTheChecksAndGreysWhatIsDisabled) {
  WriteSystemIni("[VAVIRAVE.DRV]\nCompression=0\n");
  Install();
  TextPicture configure, playback;
  ScriptedUser user;
  // The steps are used up in the order the dialogs open: SetUpPlayback below takes the first,
  // ICConfigure the second. Swapping those calls would put the pictures in the wrong variables.
  user.Then([&](hosted::DialogSession& d) { playback = DrawDialog(d.Window(), -1, 80, 23); })
      .Then([&](hosted::DialogSession& d) { configure = DrawDialog(d.Window(), 1, 80, 23); });
  SetUpPlayback();
  vfw::Compressor* ic = OpenCodec();
  vfw::ICConfigure(ic, 0);
  vfw::ICClose(ic);

  const std::string configureText = PlainText(configure);
  EXPECT_NE(configureText.find("(•) YUV Truncated"), std::string::npos) << configureText;
  EXPECT_NE(configureText.find("( ) YUV Packed"), std::string::npos) << configureText;
  EXPECT_NE(configureText.find(std::string("Version ") + kVaviraveVersion), std::string::npos) << configureText;
  EXPECT_EQ(StyleAt(configure, "[ OK ]"), kCellBold | kCellReverse) << "the focus on OK";
  // This looks at the first capital P from the top of the picture, so a text with a P above this
  // button would make the check look at another cell.
  EXPECT_EQ(StyleAt(configure, "P"), kCellUnderline) << "the mnemonic of YUV &Packed";
  EXPECT_EQ(StyleAt(playback, "(•) Play ZYUV AVI files through VGA"), kCellPlain);
  EXPECT_EQ(StyleAt(playback, "( ) Play only ZYUV files through video overlay"), kCellDim);
}

TEST_F(ConfigTest, KeysAtTheTerminalWorkTheConfigureDialog) {
  struct Case {
    const char* name;
    // ESC followed by [ or O begins a cursor key, while ESC alone cancels. With p, cursor up and
    // Enter, p chooses variant 1, the cursor moves the choice to variant 0 and Enter stores 0.
    std::string keys;
    LRESULT result;
    // The value expected in the file; a cancelled case leaves the 1 written before it. Four Tabs
    // pass Cancel, 201 and 202 to reach the last variant and 1 is still stored, while four
    // cursor-down keys along the same way store 2.
    const char* compression;
  };
  // The focus starts on OK; after it come Cancel and the three variants,
  // all in one group. Tab only moves the focus; the cursor keys also choose
  // the variant they reach, so that Enter stores the one shown.
  const Case cases[] = {
      {"a letter chooses its button, Enter confirms", "p\r", 1, "1"},
      {"Tab to the first variant, Space, Enter", "\t\t \r", 1, "0"},
      {"Tab to a variant chooses nothing", "\t\t\t\t\r", 1, "1"},
      {"cursor keys to the first variant choose it", "\x1b[B\x1b[B\r", 1, "0"},
      {"down to the last variant, Enter", "\x1b[B\x1b[B\x1b[B\x1b[B\r", 1, "2"},
      {"up from a variant chooses the one above", "p\x1b[A\r", 1, "0"},
      {"left from the first variant reaches Cancel, and Enter cancels", "t\x1b[D\r", 2, "1"},
      {"back from OK goes round to the last variant", "\x1b[A\r", 1, "2"},
      {"application-mode cursor keys", "\x1bOB\x1bOB\x1bOB\r", 1, "1"},
      {"Enter on Cancel cancels", "t\t\t\t\t\r", 2, "1"},
      {"Escape cancels", "c\x1b", 2, "1"},
      {"Ctrl+C cancels", "c\x03", 2, "1"},
      {"the end of the input cancels", "t", 2, "1"},
  };
  Install();
  for (const Case& c : cases) {
    WriteSystemIni("[VAVIRAVE.DRV]\nCompression=1\n");
    FakeTerminal terminal(c.keys);
    // The handler refers to this round's terminal, so it is set anew in each round, and
    // ICConfigure has to run before the terminal goes out of scope.
    hosted::SetDialogUser([&](hosted::DialogSession& d) { WorkDialogAtTerminal(d, terminal.Channel()); });
    vfw::Compressor* ic = OpenCodec();
    EXPECT_EQ(vfw::ICConfigure(ic, 0), c.result) << c.name;
    vfw::ICClose(ic);
    EXPECT_EQ(Setting("VAVIRAVE.DRV", "Compression"), c.compression) << c.name;
    EXPECT_NE(terminal.Drawn().find(" Configure "), std::string::npos) << c.name;
  }
}

TEST_F(ConfigTest, TheAboutBoxAtTheTerminalShowsItsIconAndClosesWithOk) {
  Install();
  // Enter, Escape and the end of the input all have to end in IDOK here, unlike in the Configure
  // dialog, where the last two cancel.
  for (const std::string keys : {"\r", "\x1b", ""}) {
    FakeTerminal terminal(keys);
    // Zero is not a button's answer, so the check below also fails if no message box came up.
    int answer = 0;
    hosted::SetMessageBoxHandler([&](HWND, const char* text, const char* caption, UINT type) {
      answer = AnswerMessageBoxAtTerminal(text, caption, type, terminal.Channel());
      return answer;
    });
    vfw::Compressor* ic = OpenCodec();
    EXPECT_EQ(vfw::ICAbout(ic, 0), ICERR_OK);
    vfw::ICClose(ic);
    EXPECT_EQ(answer, IDOK);
    const std::string drawn = terminal.Drawn();
    for (const char* part : {"(i)", "Arvant Video Compressor", " VAVIRAVE.DRV ", "[ OK ]"})
      EXPECT_NE(drawn.find(part), std::string::npos) << part;
  }
}

}  // namespace
