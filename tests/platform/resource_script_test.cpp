/*
 * Feeds resource script text to ParseResourceScript and checks both outcomes: a script holding a
 * version resource and dialogs, or an error with its line and reason. One sample script serves the
 * version test, the dialog test and, cut short or with single bytes replaced, the damage test. A
 * table of small faulty scripts pins down each refusal's line and wording. Expected styles and
 * flags are written as plain numbers, so the parser's table of names is checked against values and
 * not against itself.
 */
#include "platform/hosted/resource_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// A script in the form the module's own is written in: comments, a skipped
// include, numeric defines, both block delimiters, and every control form.
constexpr const char kScript[] = R"rc(// resources
#include <windows.h>
#define IDD_CONFIGURE 200
#define IDC_TRUNCATED (IDD_CONFIGURE + 1)
#define VERSION_TEXT "skipped: not a number"

/* the version
   resource */
VS_VERSION_INFO VERSIONINFO
FILEVERSION 3, 0, 2, 0
PRODUCTVERSION 3,1
FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
FILEFLAGS 0x0L
FILEOS VOS_DOS_WINDOWS16
FILETYPE VFT_DRV
FILESUBTYPE VFT2_DRV_INSTALLABLE
BEGIN
  BLOCK "StringFileInfo"
  {
    BLOCK "040904E4"
    BEGIN
      VALUE "FileDescription", "Codec ""driver"""
      VALUE "Comments", "two\nlines\tand a tab"
    END
  }
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x409, 0x4E4, 0x407, 1252
  END
END

IDD_CONFIGURE DIALOG DISCARDABLE 30, 30, 170, 104
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Configure"
FONT 8, "Helv"
BEGIN
  CTEXT "Title", -1, 0, 3, 170, 8
  DEFPUSHBUTTON "OK", IDOK, 122, 47, 40, 14
  PUSHBUTTON "Cancel", IDCANCEL, 122, 68, 40, 14
  CONTROL "", -1, "Static", SS_BLACKRECT, 2, 39, 166, 1
  AUTORADIOBUTTON "YUV &Truncated", IDC_TRUNCATED, 12, 55, 70, 10, NOT WS_TABSTOP
  CONTROL "YUV &Packed", 202, button, BS_AUTORADIOBUTTON | WS_GROUP, 12, 70, 70, 10
  GROUPBOX "Video Format", -1, 5, 42, 109, 57
  LTEXT "Left", 300, 4, 46, 78, 8
  ICON "AppIcon", 301, 1, 2
END

named DIALOGEX 0, 0, 10, 10
CAPTION "Extended"
FONT 9, "MS Shell Dlg", 400, 1, 0
{
  RTEXT "Right", 1, 0, 0, 5, 5, SS_NOPREFIX, WS_EX_TRANSPARENT
}
)rc";

// Uses EXPECT throughout, so one wrong control reports all its differing fields at once, and the
// trace names the control by its text. The id is 16 bits wide, so a script's -1 has to be expected
// as 0xFFFF.
void ExpectControl(const DialogControl& control, const char* text, uint16_t id, const char* className, uint32_t style,
                   int16_t x, int16_t y, int16_t cx, int16_t cy) {
  SCOPED_TRACE(std::string("control \"") + text + "\"");
  EXPECT_EQ(control.text, text);
  EXPECT_EQ(control.id, id);
  EXPECT_EQ(control.className, className);
  EXPECT_EQ(control.style, style) << std::hex << control.style;
  EXPECT_EQ(control.x, x);
  EXPECT_EQ(control.y, y);
  EXPECT_EQ(control.cx, cx);
  EXPECT_EQ(control.cy, cy);
}

TEST(ResourceScript, ReadsTheVersionResource) {
  const ResourceScriptResult parsed = ParseResourceScript(kScript);
  // The tests below dereference the result, so a failed parse must end the test here, with the
  // parser's own message.
  ASSERT_TRUE(parsed.script) << parsed.error;
  ASSERT_TRUE(parsed.script->version);
  const VersionResource& version = *parsed.script->version;
  // The script never defines VS_VERSION_INFO and its include is skipped, so the parser itself must
  // know the name as 1.
  EXPECT_EQ(version.id, 1);
  // Four 16-bit parts are packed in pairs, the first of each pair in the high word: 3, 0 gives
  // 0x00030000 and 2, 0 gives 0x00020000.
  EXPECT_EQ(version.fileVersionMS, 0x00030000u);
  EXPECT_EQ(version.fileVersionLS, 0x00020000u);
  // PRODUCTVERSION names only two parts, 3,1; the ones left out must read as zero.
  EXPECT_EQ(version.productVersionMS, 0x00030001u);
  EXPECT_EQ(version.productVersionLS, 0u);
  EXPECT_EQ(version.fileFlagsMask, 0x3Fu);
  // Written as 0x0L in the script, so this also covers the L suffix on a number.
  EXPECT_EQ(version.fileFlags, 0u);
  EXPECT_EQ(version.fileOS, 0x10001u);
  EXPECT_EQ(version.fileType, 3u);
  EXPECT_EQ(version.fileSubtype, 8u);
  ASSERT_EQ(version.stringTables.size(), 1u);
  EXPECT_EQ(version.stringTables[0].language, "040904E4");
  ASSERT_EQ(version.stringTables[0].strings.size(), 2u);
  EXPECT_EQ(version.stringTables[0].strings[0].key, "FileDescription");
  // A doubled quote inside a script string stands for one quote.
  EXPECT_EQ(version.stringTables[0].strings[0].text, "Codec \"driver\"");
  // The sample is a raw literal, so the parser receives a backslash and a letter here and has to
  // decode the escapes itself.
  EXPECT_EQ(version.stringTables[0].strings[1].text, "two\nlines\tand a tab");
  // The four numbers of the Translation value form two pairs of language and code page. 0x4E4 and
  // 1252 are the same code page, once in each notation.
  ASSERT_EQ(version.translations.size(), 2u);
  EXPECT_EQ(version.translations[0].language, 0x409);
  EXPECT_EQ(version.translations[0].codePage, 0x4E4);
  EXPECT_EQ(version.translations[1].language, 0x407);
  EXPECT_EQ(version.translations[1].codePage, 1252);
}

TEST(ResourceScript, ReadsDialogTemplatesWithTheStatementsDefaultStyles) {
  const ResourceScriptResult parsed = ParseResourceScript(kScript);
  ASSERT_TRUE(parsed.script) << parsed.error;
  ASSERT_EQ(parsed.script->dialogs.size(), 2u);
  // The script names this dialog IDD_CONFIGURE, so finding it under 200 shows that the #define was
  // applied.
  const DialogTemplate* dialog = FindDialog(*parsed.script, 200);
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->extended);
  EXPECT_EQ(dialog->x, 30);
  EXPECT_EQ(dialog->y, 30);
  EXPECT_EQ(dialog->cx, 170);
  EXPECT_EQ(dialog->cy, 104);
  // The sum of WS_POPUP 0x80000000, WS_CAPTION 0x00C00000, WS_SYSMENU 0x00080000, DS_MODALFRAME
  // 0x80 and DS_SETFONT 0x40; the last is not in the STYLE line.
  EXPECT_EQ(dialog->style, 0x80C800C0u) << "DS_SETFONT added for FONT";
  EXPECT_EQ(dialog->caption, "Configure");
  EXPECT_EQ(dialog->fontSize, 8);
  EXPECT_EQ(dialog->fontName, "Helv");
  ASSERT_EQ(dialog->controls.size(), 9u);
  const auto& c = dialog->controls;
  // Every control gets WS_CHILD and WS_VISIBLE, 0x50000000 together. CTEXT adds WS_GROUP 0x20000
  // and SS_CENTER 1, which makes 0x50020001.
  ExpectControl(c[0], "Title", 0xFFFF, "STATIC", 0x50020001, 0, 3, 170, 8);
  ExpectControl(c[1], "OK", 1, "BUTTON", 0x50010001, 122, 47, 40, 14);
  ExpectControl(c[2], "Cancel", 2, "BUTTON", 0x50010000, 122, 68, 40, 14);
  ExpectControl(c[3], "", 0xFFFF, "STATIC", 0x50000004, 2, 39, 166, 1);
  // NOT WS_TABSTOP takes away the 0x10000 that the statement would set by default, leaving only
  // the button type 9. The id comes from the expression IDD_CONFIGURE + 1, so 200 + 1 = 201.
  ExpectControl(c[4], "YUV &Truncated", 201, "BUTTON", 0x50000009, 12, 55, 70, 10);
  // The class is written as a bare lower-case word here and must still become BUTTON. A CONTROL
  // statement gets no tab stop of its own, so only the written WS_GROUP is added.
  ExpectControl(c[5], "YUV &Packed", 202, "BUTTON", 0x50020009, 12, 70, 70, 10);
  ExpectControl(c[6], "Video Format", 0xFFFF, "BUTTON", 0x50000007, 5, 42, 109, 57);
  ExpectControl(c[7], "Left", 300, "STATIC", 0x50020000, 4, 46, 78, 8);
  // The ICON statement gives a position but no size, which must leave width and height at zero.
  ExpectControl(c[8], "AppIcon", 301, "STATIC", 0x50000003, 1, 2, 0, 0);

  EXPECT_EQ(FindDialog(*parsed.script, 100), nullptr);
  const DialogTemplate& extended = parsed.script->dialogs[1];
  // The script spells the name in lower case; resource names are kept in upper case.
  EXPECT_EQ(extended.name, "NAMED");
  EXPECT_TRUE(extended.extended);
  // There is no STYLE statement here: WS_POPUP, WS_SYSMENU and the border come by default, CAPTION
  // completes 0x00C00000 and FONT adds 0x40.
  EXPECT_EQ(extended.style, 0x80C80040u) << "the default popup style with caption and font";
  EXPECT_EQ(extended.fontWeight, 400);
  EXPECT_TRUE(extended.fontItalic);
  ASSERT_EQ(extended.controls.size(), 1u);
  // A style written on the statement is added to the defaults: SS_NOPREFIX 0x80 joins SS_RIGHT 2
  // and WS_GROUP 0x20000.
  ExpectControl(extended.controls[0], "Right", 1, "STATIC", 0x50020082, 0, 0, 5, 5);
  EXPECT_EQ(extended.controls[0].exStyle, 0x20u);
}

TEST(ResourceScript, RefusesMalformedScriptsWithTheLineAndTheReason) {
  struct BadScript {
    // A std::string and not a pointer, because one case holds a zero byte that would end a C
    // string early.
    std::string text;
    int line;
    // Only a part of the message, searched for within the whole error text.
    const char* reason;
  };
  const BadScript cases[] = {
      {"1 VERSIONINFO\nBEGIN\n BLOCK \"StringFileInfo\n", 3, "unterminated string"},
      {"/* never closed\n\n", 1, "unterminated /* comment"},
      {"1 VERSIONINFO\nFILEOS VOS_NOWHERE\nBEGIN\nEND\n", 2, "unknown name 'VOS_NOWHERE'"},
      {"1 VERSIONINFO\nFILEVERSION 3 0\nBEGIN\nEND\n", 2, "expected a VERSIONINFO statement or BEGIN, found 0"},
      {"1 VERSIONINFO\nFILEVERSION 70000\nBEGIN\nEND\n", 2, "does not fit 16 bits"},
      {"1 VERSIONINFO\nBEGIN\n", 3, "the script ends inside the VERSIONINFO"},
      {"1 VERSIONINFO\nFILEOS 0x\n", 2, "0x without hexadecimal digits"},
      {"1 VERSIONINFO\nFILEOS 4294967296\n", 2, "number larger than 32 bits"},
      {"1 VERSIONINFO\nFILEOS 12ab\n", 2, "malformed number"},
      {"1 MENU\n", 1, "expected VERSIONINFO, DIALOG or DIALOGEX, found 'MENU'"},
      {"1 VERSIONINFO\nBEGIN\nEND\n1 VERSIONINFO\nBEGIN\nEND\n", 4, "a second VERSIONINFO"},
      {"1 VERSIONINFO\nBEGIN\n BLOCK \"Other\"\n", 3, "unknown block \"Other\""},
      {"1 VERSIONINFO\nBEGIN\nBLOCK \"VarFileInfo\"\nBEGIN\n"
       "VALUE \"Translation\", 0x409\nEND\nEND\n",
       6, "expected ',' after the language"},
      {"1 VERSIONINFO\nBEGIN\nBLOCK \"StringFileInfo\"\nBEGIN\nBLOCK \"040904E4\"\nBEGIN\n"
       "VALUE \"A\", \"bad \\q\"\n",
       7, "unknown escape: 'q'"},
      {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", 2, "expected ',' after the width, found 'BEGIN'"},
      {"1 DIALOG 0, 0, 40000, 10\n", 1, "the width outside -32768 to 32767"},
      {"1 DIALOG 0, 0, 1, 1\nMENU 5\n", 2, "unknown dialog statement 'MENU'"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  SLIDER \"x\", 1, 0, 0, 1, 1\nEND\n", 3, "unknown control statement 'SLIDER'"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  LTEXT \"x\", 70000, 0, 0, 1, 1\nEND\n", 3, "the control id does not fit"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\n  CONTROL \"x\", 1, SLIDER, 0, 0, 0, 1, 1\nEND\n", 3,
       "unknown control class 'SLIDER'"},
      {"1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n1 DIALOG 0, 0, 1, 1\nBEGIN\nEND\n", 4, "a second dialog"},
      {"#if 0\n", 1, "unsupported directive #if"},
      {"#define\n", 1, "#define without a name"},
      {"1 DIALOG 0, 0, 1, 1 @\n", 1, "unexpected '@'"},
      {"1 DIALOG 0, 0, 1, 1\nCAPTION \"a\0b\"\n"s, 2, "zero byte in a string"},
      {"\n\n\x01", 3, "unexpected byte 0x01"},
      {"1 DIALOG 0, 0, " + std::string(200, '(') + "1" + std::string(200, ')') + ", 1\n", 1,
       "expression nested too deeply"},
      {"1 DIALOG 0, 0, 1, 1\nCAPTION \"a\nb\"\n", 2, "unterminated string"},
      {"\"name\" DIALOG 0, 0, 1, 1\n", 1, "expected a resource name or number, found a string"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.text);
    const ResourceScriptResult parsed = ParseResourceScript(c.text);
    EXPECT_FALSE(parsed.script);
    EXPECT_EQ(parsed.errorLine, c.line) << parsed.error;
    EXPECT_NE(parsed.error.find(c.reason), std::string::npos) << parsed.error;
    // rfind with position 0 can match only at the start, so this requires the message to begin
    // with "line N: ".
    EXPECT_EQ(parsed.error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << parsed.error;
  }
}

TEST(ResourceScript, RefusesMoreControlsThanATemplateCanCount) {
  std::string script = "1 DIALOG 0, 0, 1, 1\nBEGIN\n";
  for (int i = 0; i < 256; ++i) script += "LTEXT \"x\", 1, 0, 0, 1, 1\n";
  script += "END\n";
  const ResourceScriptResult parsed = ParseResourceScript(script);
  EXPECT_FALSE(parsed.script);
  EXPECT_EQ(parsed.errorLine, 258) << parsed.error;
}

// Every cut of a valid script, and every byte of it replaced by a few odd
// bytes, gives a script or an error with a line, never a crash (the
// sanitizer builds watch the reads).
TEST(ResourceScript, SurvivesCutAndDamagedScripts) {
  const std::string script = kScript;
  int errors = 0;
  for (size_t length = 0; length < script.size(); ++length) {
    const ResourceScriptResult parsed = ParseResourceScript(std::string_view(script).substr(0, length));
    // Some cuts still leave a valid script, for example one just after the version resource's END,
    // so only the failures are checked for a line.
    if (!parsed.script) {
      ++errors;
      EXPECT_GT(parsed.errorLine, 0) << "cut at " << length;
    }
  }
  // Guards the loop above: without a single error its check would never have run.
  EXPECT_GT(errors, 0);
  for (size_t at = 0; at < script.size(); ++at) {
    // The zero byte reaches the parser as data, since a std::string carries its length. The others
    // open a string, a block or a directive in odd places, or lie outside ASCII.
    for (const char odd : {'\0', '"', '{', '#', '\xFF'}) {
      std::string damaged = script;
      damaged[at] = odd;
      const ResourceScriptResult parsed = ParseResourceScript(damaged);
      if (!parsed.script) {
        EXPECT_GT(parsed.errorLine, 0) << "byte " << at;
      }
    }
  }
}

}  // namespace
