// The hosted dialog model: templates from a module's script, the modal run
// with a scripted user, radio groups and the dialog functions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "platform/hosted/hosted_system.h"

namespace {

// WS_GROUP on 11 and again on 21 starts a radio group, so dialog 10 has two: 11 to 13 and 21 to
// 23. In the second, 21 checks itself, 22 leaves checking to the program and 23 starts disabled.
// Dialog 20 contains an Edit control, which the model refuses, so it serves the creation failure
// test.
constexpr char kScript[] = R"(#include <windows.h>
10 DIALOG 0, 0, 160, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Model"
FONT 8, "Helv"
BEGIN
  LTEXT "Label", 50, 4, 4, 60, 8
  CONTROL "&First", 11, "Button", BS_AUTORADIOBUTTON | WS_GROUP, 4, 16, 60, 10
  CONTROL "&Second", 12, "Button", BS_AUTORADIOBUTTON, 4, 28, 60, 10
  CONTROL "T&hird", 13, "Button", BS_AUTORADIOBUTTON, 4, 40, 60, 10
  CONTROL "Other group", 21, "Button", BS_AUTORADIOBUTTON | WS_GROUP, 80, 16, 60, 10
  CONTROL "Manual", 22, "Button", BS_RADIOBUTTON, 80, 28, 60, 10
  CONTROL "Greyed", 23, "Button", BS_AUTORADIOBUTTON | WS_DISABLED, 80, 40, 60, 10
  DEFPUSHBUTTON "OK", 1, 20, 80, 40, 14
  PUSHBUTTON "Cancel", 2, 100, 80, 40, 14
END
20 DIALOG 0, 0, 100, 40
CAPTION "Unknown control"
BEGIN
  CONTROL "", 5, "Edit", 0, 4, 4, 60, 12
END
)";

// Both results differ from the button ids 1 and 2 and from the -1 of a failure, so a matching
// result shows that the value given to EndDialog came back.
constexpr int kOkResult = 7;
constexpr int kCancelResult = 9;
constexpr int kModelDialog = 10;
// The radio buttons of dialog 10. Tests sweep this list to collect the checked ones, so a check on
// an unexpected button also fails them; a radio button added to the script belongs here too.
constexpr int kRadioIds[] = {11, 12, 13, 21, 22, 23};

struct Message {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// What the test dialog procedure saw, and what it does besides ending on
// OK and Cancel.
struct ProcedureLog {
  // In order of arrival: index 0 is WM_INITDIALOG, and index 1 is the first message caused by the
  // user.
  std::vector<Message> messages;
  // Runs inside WM_INITDIALOG, before the scripted user gets the dialog; may be left empty.
  std::function<void(HWND)> onInit;
  // When true, IDCANCEL is still recorded but does not end the dialog.
  bool ignoreCancel = false;
} log;

// Records the message before acting on it, so the one that ends the dialog is in the log as well.
// The whole wParam is compared with the id because the notification code travels in lParam here.
BOOL TestProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  log.messages.push_back({message, wParam, lParam});
  if (message == WM_INITDIALOG && log.onInit) log.onInit(dialog);
  if (message == WM_COMMAND && wParam == IDOK) EndDialog(dialog, kOkResult);
  if (message == WM_COMMAND && wParam == IDCANCEL && !log.ignoreCancel) EndDialog(dialog, kCancelResult);
  return 1;
}

// These stubs fill the function slots of kModelModule; what the tests use from the module is its
// dialog script. Entry returns nonzero because zero from a library's entry point means that
// loading failed.
void NoData(DataSegment&) {}
BOOL Entry(HINSTANCE, WORD, LPCSTR) { return 1; }
int Exit(int) { return 1; }
LRESULT NoMessages(DWORD_PTR, HDRVR, UINT, LPARAM, LPARAM) { return 0; }

const ModuleImage kModelModule = {"MODEL", "MODEL.DRV", "", kScript, 0, NoData, Entry, Exit, NoMessages};

// Ids of the logged WM_COMMAND messages in order of arrival; WM_INITDIALOG and WM_ENDSESSION are
// left out.
std::vector<WPARAM> Commands() {
  std::vector<WPARAM> ids;
  for (const Message& m : log.messages)
    if (m.message == WM_COMMAND) ids.push_back(m.wParam);
  return ids;
}

// The log is a global because TestProcedure is a plain function and cannot capture test state.
// SetUp clears it, and a test that shows several dialogs must clear it again before each run.
class DialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hosted::Reset();
    log = ProcedureLog{};
    module_ = LoadedModule::Load(kModelModule);
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override { hosted::Reset(); }

  // Installs the user, then runs the dialog modally. It returns after the dialog has ended, so
  // callbacks may capture the test's locals by reference and the test may check them afterwards.
  // The result is the value given to EndDialog, or -1 on failure.
  int Show(int id, hosted::DialogUser user, LPARAM init = 0) {
    hosted::SetDialogUser(std::move(user));
    return DialogBoxParam(module_->Instance(), MAKEINTRESOURCE(id), 0, TestProcedure, init);
  }

  std::unique_ptr<LoadedModule> module_;
};

TEST_F(DialogModelTest, InitialisationGetsTheValueAndProposesTheFirstTabStop) {
  HWND proposed = 1;
  log.onInit = [&](HWND dialog) { proposed = GetDlgItem(dialog, IDOK); };
  EXPECT_EQ(Show(
                kModelDialog, [](hosted::DialogSession& d) { d.Click(IDOK); }, 0x12345),
            kOkResult);
  ASSERT_FALSE(log.messages.empty());
  EXPECT_EQ(log.messages[0].message, WM_INITDIALOG);
  EXPECT_EQ(log.messages[0].lParam, 0x12345);
  EXPECT_NE(proposed, 0);
  // The label and the radio buttons precede OK in the script but have no WS_TABSTOP, which
  // DEFPUSHBUTTON implies. OK is therefore the first tab stop and the control proposed for the
  // focus.
  EXPECT_EQ(log.messages[0].wParam, proposed);
}

TEST_F(DialogModelTest, ClicksOnRadioButtonsFollowTheirGroups) {
  struct Case {
    const char* name;
    std::vector<int> clicks;
    // For clicks 11 then 13, the first checks 11 and the second checks 13 and clears 11, leaving
    // {13}; both clicks still send their command.
    std::set<int> checked;
    std::vector<WPARAM> commands;
  };
  const Case cases[] = {
      {"one click checks the button", {12}, {12}, {12}},
      {"a second click in the group moves the check", {11, 13}, {13}, {11, 13}},
      {"a click leaves the group before alone", {11, 21}, {11, 21}, {11, 21}},
      {"a click leaves the group after alone", {21, 12}, {12, 21}, {21, 12}},
      {"a manual radio button only reports the click", {22}, {}, {22}},
      {"a disabled button takes no click", {23}, {}, {}},
      {"a static text takes no click", {50}, {}, {}},
  };
  for (const Case& c : cases) {
    log = ProcedureLog{};
    std::set<int> checked;
    Show(kModelDialog, [&](hosted::DialogSession& d) {
      for (const int id : c.clicks) d.Click(id);
      for (const int id : kRadioIds)
        if (d.Checked(id)) checked.insert(id);
      // The checks are read before this click because the dialog's controls are gone once it ends.
      // OK adds exactly one command, which is removed below before comparing.
      d.Click(IDOK);
    });
    std::vector<WPARAM> commands = Commands();
    commands.pop_back();  // the OK
    EXPECT_EQ(checked, c.checked) << c.name;
    EXPECT_EQ(commands, c.commands) << c.name;
  }
}

TEST_F(DialogModelTest, ACommandCarriesTheControlHandleAndTheClickNotification) {
  HWND second = 0;
  log.onInit = [&](HWND dialog) { second = GetDlgItem(dialog, 12); };
  Show(kModelDialog, [](hosted::DialogSession& d) { d.Click(12); });
  ASSERT_GE(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[1].message, WM_COMMAND);
  // The low word holds the control's handle and the high word the notification. BN_CLICKED is 0,
  // so the sum equals the handle.
  EXPECT_EQ(log.messages[1].lParam, static_cast<LPARAM>(second) | LPARAM{BN_CLICKED} << 16);
}

TEST_F(DialogModelTest, CheckRadioButtonSetsEveryButtonOfItsRange) {
  struct Case {
    const char* name;
    int first, last, check;
    std::set<int> checked;
  };
  const Case cases[] = {
      {"the named button only", 11, 13, 12, {12}},
      {"a name without a control clears the range", 11, 14, 14, {}},
      {"a name outside the range clears the range", 11, 13, 21, {}},
      {"buttons outside the range keep their state", 12, 13, 13, {11, 13}},
  };
  for (const Case& c : cases) {
    log = ProcedureLog{};
    log.onInit = [&](HWND dialog) {
      // Checking 11 first gives the second call something to clear or keep. With range 12 to 13
      // and button 13, 11 lies outside and stays checked, giving {11, 13}; with range 11 to 13 and
      // button 21, 11 is cleared and 21 is not set.
      CheckRadioButton(dialog, 11, 13, 11);
      CheckRadioButton(dialog, c.first, c.last, c.check);
    };
    std::set<int> checked;
    Show(kModelDialog, [&](hosted::DialogSession& d) {
      for (const int id : kRadioIds)
        if (IsDlgButtonChecked(d.Handle(), id)) checked.insert(id);
    });
    EXPECT_EQ(checked, c.checked) << c.name;
  }
}

TEST_F(DialogModelTest, EnableWindowReportsThePreviousStateAndIgnoresUnknownWindows) {
  std::vector<BOOL> answers;
  log.onInit = [&](HWND dialog) {
    answers.push_back(EnableWindow(GetDlgItem(dialog, 12), 0));  // was enabled
    answers.push_back(EnableWindow(GetDlgItem(dialog, 12), 0));  // was disabled
    answers.push_back(EnableWindow(GetDlgItem(dialog, 23), 1));  // was disabled
    answers.push_back(EnableWindow(GetDlgItem(dialog, 99), 0));  // no such control
  };
  // These start as the opposite of what is expected, so the test also fails if the user callback
  // does not run.
  bool secondEnabled = true;
  bool greyedEnabled = false;
  bool clicked = true;
  Show(kModelDialog, [&](hosted::DialogSession& d) {
    secondEnabled = d.Enabled(12);
    greyedEnabled = d.Enabled(23);
    clicked = d.Click(12);
  });
  EXPECT_EQ(answers, (std::vector<BOOL>{0, 1, 1, 0}));
  EXPECT_FALSE(secondEnabled);
  EXPECT_TRUE(greyedEnabled);
  EXPECT_FALSE(clicked);
}

TEST_F(DialogModelTest, TextsAreSetAndReadWithinTheBuffer) {
  UINT copied = 0;
  UINT missing = 1;
  char buffer[8];
  char empty[4];
  // The fill byte shows how far a read writes. Size 5 includes the terminator, so four characters
  // and a zero at index 4 are written and index 5 keeps 0x88. For the missing control only the
  // zero at index 0 is written.
  std::memset(buffer, 0x88, sizeof buffer);
  std::memset(empty, 0x88, sizeof empty);
  log.onInit = [&](HWND dialog) {
    EXPECT_TRUE(SetDlgItemText(dialog, 50, "Version 3.0.2.0"));
    EXPECT_FALSE(SetDlgItemText(dialog, 99, "nowhere"));
    copied = GetDlgItemText(dialog, 50, buffer, 5);
    missing = GetDlgItemText(dialog, 99, empty, sizeof empty);
  };
  std::string shown;
  Show(kModelDialog, [&](hosted::DialogSession& d) { shown = d.Text(50); });
  EXPECT_EQ(shown, "Version 3.0.2.0");
  EXPECT_EQ(copied, 4u);
  EXPECT_STREQ(buffer, "Vers");
  EXPECT_EQ(static_cast<uint8_t>(buffer[5]), 0x88);
  EXPECT_EQ(missing, 0u);
  EXPECT_EQ(empty[0], '\0');
  EXPECT_EQ(static_cast<uint8_t>(empty[1]), 0x88);
}

TEST_F(DialogModelTest, TheWaysADialogEnds) {
  struct Case {
    const char* name;
    bool ignoreCancel;
    // A user who returns with the dialog open causes an IDCANCEL. If the procedure ignores it, the
    // run gives up with -1 instead of waiting for ever.
    hosted::DialogUser user;
    int result;
    std::vector<WPARAM> commands;
  };
  const Case cases[] = {
      {"Enter presses the default button", false, [](hosted::DialogSession& d) { d.PressEnter(); }, kOkResult, {IDOK}},
      {"Escape cancels", false, [](hosted::DialogSession& d) { d.PressEscape(); }, kCancelResult, {IDCANCEL}},
      {"a user who leaves closes the window", false, [](hosted::DialogSession&) {}, kCancelResult, {IDCANCEL}},
      {"a dialog that will not close ends with -1", true, [](hosted::DialogSession&) {}, -1, {IDCANCEL}},
      {"nothing more reaches a dialog that has ended",
       false,
       [](hosted::DialogSession& d) {
         // The result stays readable after the end, while the later click and Escape add no
         // command, so the list remains {IDOK}.
         d.Click(IDOK);
         EXPECT_FALSE(d.IsOpen());
         EXPECT_EQ(d.Result(), kOkResult);
         EXPECT_FALSE(d.Click(11));
         d.PressEscape();
         d.EndSession();
       },
       kOkResult,
       {IDOK}},
  };
  for (const Case& c : cases) {
    log = ProcedureLog{};
    log.ignoreCancel = c.ignoreCancel;
    EXPECT_EQ(Show(kModelDialog, c.user), c.result) << c.name;
    EXPECT_EQ(Commands(), c.commands) << c.name;
  }
}

TEST_F(DialogModelTest, EndSessionSendsItsMessage) {
  Show(kModelDialog, [](hosted::DialogSession& d) {
    d.EndSession();
    // The procedure does not end the dialog on WM_ENDSESSION, so the user still has to.
    d.Click(IDOK);
  });
  ASSERT_GE(log.messages.size(), 2u);
  EXPECT_EQ(log.messages[1].message, WM_ENDSESSION);
  EXPECT_EQ(log.messages[1].wParam, 1);
}

TEST_F(DialogModelTest, ADialogEndedDuringItsInitialisationNeverReachesTheUser) {
  // The result 3 must come back although the user callback is skipped.
  log.onInit = [](HWND dialog) { EndDialog(dialog, 3); };
  bool asked = false;
  EXPECT_EQ(Show(kModelDialog, [&](hosted::DialogSession&) { asked = true; }), 3);
  EXPECT_FALSE(asked);
}

TEST_F(DialogModelTest, DialogsThatCannotBeCreatedAnswerMinusOne) {
  // Would end a dialog with kOkResult, so a -1 below cannot come from the user.
  const hosted::DialogUser ok = [](hosted::DialogSession& d) { d.Click(IDOK); };
  EXPECT_EQ(Show(99, ok), -1) << "no such template";
  EXPECT_EQ(Show(20, ok), -1) << "a control the model does not have";
  hosted::SetDialogUser(nullptr);
  EXPECT_EQ(DialogBoxParam(module_->Instance(), MAKEINTRESOURCE(kModelDialog), 0, TestProcedure, 0), -1)
      << "nobody to ask";
  // A working user is put back first, which leaves the unknown instance handle as the one cause of
  // failure.
  hosted::SetDialogUser(ok);
  EXPECT_EQ(DialogBoxParam(0x7FF0, MAKEINTRESOURCE(kModelDialog), 0, TestProcedure, 0), -1) << "no such module";
  // Creation failed before the procedure saw a message, WM_INITDIALOG included.
  EXPECT_TRUE(log.messages.empty());
}

TEST_F(DialogModelTest, NestedDialogsHaveTheirOwnHandlesWhichDieWithThem) {
  HWND outer = 0;
  HWND inner = 0;
  int innerResult = 0;
  std::string outerText;
  Show(kModelDialog, [&](hosted::DialogSession& d) {
    outer = d.Handle();
    SetDlgItemText(outer, 50, "outer");
    // Replaces the hosted user while the outer one is still running; the inner DialogBoxParam
    // below then uses this one and returns when the inner dialog has ended.
    hosted::SetDialogUser([&](hosted::DialogSession& nested) {
      inner = nested.Handle();
      SetDlgItemText(inner, 50, "inner");
      nested.Click(IDOK);
    });
    innerResult = DialogBoxParam(module_->Instance(), MAKEINTRESOURCE(kModelDialog), outer, TestProcedure, 0);
    outerText = d.Text(50);
    // The inner handle is already dead here, while the outer dialog is still open and keeps its
    // own text for the same control id 50.
    EXPECT_EQ(GetDlgItem(inner, IDOK), 0);
    d.Click(IDCANCEL);
  });
  EXPECT_NE(outer, inner);
  EXPECT_EQ(innerResult, kOkResult);
  EXPECT_EQ(outerText, "outer");
  EXPECT_FALSE(EndDialog(outer, 1));
  EXPECT_EQ(GetDlgItem(outer, IDOK), 0);
}

}  // namespace
