// "setup", "configure" and "about": the driver's dialogs, sent the messages
// a Windows program or the system's driver set-up sends, and worked by the
// person at the terminal. Without a terminal nobody can answer them: the
// dialog cannot be created, the driver stores nothing, and the command ends
// as Cancel does.
#include <array>
#include <string>

#include "cli/command.h"
#include "cli/settings/settings_file.h"
#include "cli/settings/variant_setting.h"
#include "cli/simulated_pc/attached_machine.h"
#include "driver/module/module_image.h"
#include "media/common/tool_error.h"
#include "vfw/icm.h"

namespace {

constexpr DWORD kCompressorType = mmioFOURCC('v', 'i', 'd', 'c');
constexpr LRESULT kConfiguredOk = 1;  // ICM_CONFIGURE after OK; 2 after Cancel

// Whether the person at the terminal works the dialogs and message boxes;
// when not, no one does, so that a dialog cannot be created.
bool UserCanAnswer(const ToolStreams& streams) {
  if (streams.userAtTerminal && hosted::UseTerminalUser()) return true;
  hosted::SetDialogUser(nullptr);
  return false;
}

[[noreturn]] void NobodyToAsk(const std::string& command, const std::string& dialog, const std::string& settings) {
  throw DialogCancelled(command + ": no terminal to show the " + dialog +
                        " on (standard input and output must be a terminal); ended as Cancel, nothing changed in " +
                        settings);
}

void InstallDriver(vfw::DriverManager& manager) {
  if (!manager.Install(kVaviraveModule)) throw ToolError(kVaviraveModule.fileName, "the driver cannot be installed");
}

// The compressor as a program opens it to configure it or ask about it.
struct OpenCompressor {
  vfw::DriverManager manager;
  vfw::Compressor* ic = nullptr;
  OpenCompressor() {
    InstallDriver(manager);
    ic = vfw::ICOpen(manager, kCompressorType, kFourccZyuv, ICMODE_QUERY);
    if (ic == nullptr) throw ToolError(kVaviraveModule.fileName, "the driver cannot be opened");
  }
  ~OpenCompressor() { vfw::ICClose(ic); }
  OpenCompressor(const OpenCompressor&) = delete;
  OpenCompressor& operator=(const OpenCompressor&) = delete;
};

void RunSetup(const CommandLine& line, ToolStreams& streams) {
  ExpectOperands(line, 0);
  machine::MachineDescription description;
  const std::string board = line.Option("board").value_or("present");
  std::string error;
  if (!machine::ApplyMachineOption(description, "board", board, error)) {
    throw UsageError("--board takes present or absent, not '" + board + "'");
  }
  const std::string settings = DriverSettingsFile();
  const bool answered = UserCanAnswer(streams);
  machine::Machine pc(description);
  pc.trace.enabled = false;
  const AttachedMachine attached(pc);
  vfw::DriverManager manager;
  InstallDriver(manager);
  // A configuration-only open, as the system's driver set-up makes it; the
  // driver answers DRV_CONFIGURE with DRVCNF_OK whatever the user chose.
  vfw::DriverOpen* open = manager.OpenDriver(*manager.Find(kCompressorType, kFourccZyuv), 0);
  if (open == nullptr) throw ToolError(kVaviraveModule.fileName, "the driver cannot be opened");
  ForgetSettingsWrites();
  manager.SendDriverMessage(open, DRV_CONFIGURE, 0, 0);
  manager.CloseDriver(open);
  if (!answered) NobodyToAsk("setup", "Playback Setup dialog", settings);
  CheckSettingsStored("setup", settings);
  streams.out << "Playback Setup done; the driver's settings are in " << settings << "\n";
}

void RunConfigure(const CommandLine& line, ToolStreams& streams) {
  ExpectOperands(line, 0);
  const std::string settings = DriverSettingsFile();
  const bool answered = UserCanAnswer(streams);
  OpenCompressor compressor;
  ForgetSettingsWrites();
  const LRESULT result = vfw::ICConfigure(compressor.ic, 0);
  if (!answered) NobodyToAsk("configure", "Configure dialog", settings);
  if (result != kConfiguredOk) throw DialogCancelled("configure: cancelled; nothing changed in " + settings);
  CheckSettingsStored("configure", settings);
  streams.out << "Configure: the settings are stored in " << settings << "\n";
}

void RunAbout(const CommandLine& line, ToolStreams& streams) {
  ExpectOperands(line, 0);
  const std::string settings = DriverSettingsFile();
  std::string unshown;
  if (!UserCanAnswer(streams)) {
    // A box that cannot be shown answers 0; what it would have said goes
    // into the explanation.
    hosted::SetMessageBoxHandler([&unshown](HWND, const char* text, const char* caption, UINT) {
      unshown = std::string(caption) + ": " + text;
      return 0;
    });
  }
  {
    OpenCompressor compressor;
    vfw::ICAbout(compressor.ic, 0);
  }
  hosted::SetMessageBoxHandler(nullptr);
  if (!unshown.empty()) NobodyToAsk("about", "About box (" + unshown + ")", settings);
  streams.out << "About: the driver's settings are in " << settings << "\n";
}

constexpr std::array<std::string_view, 1> kSetupOptions = {"board"};

}  // namespace

const Command kSetupCommand = {
    "setup",
    "setup [--board present|absent]",
    "Show the driver's Playback Setup dialog (DRV_CONFIGURE) on the terminal.",
    "The driver probes the overlay board of the simulated PC (fitted unless --board\n"
    "absent) and shows the Playback Setup dialog for a board found or not found:\n"
    "whether AVI files play through the VGA or the overlay. OK stores the choice in\n"
    "the system.ini that is printed (section VAVIRAVE.DRV, and the drivers keys\n"
    "VIDS.DRAW and VIDS.FULL with the board fitted); Cancel stores nothing. The driver\n"
    "does not tell its caller which of the two ended the dialog, so either exits with\n"
    "status 0.\n"
    "Tab moves; the cursor keys move within a group and choose what they reach;\n"
    "Space chooses, Enter confirms, Escape cancels.\n"
    "Without a terminal on standard input and output the dialog cannot be shown: the\n"
    "command says so, changes nothing and exits with status 3.\n",
    kSetupOptions,
    {},
    RunSetup,
};

const Command kConfigureCommand = {
    "configure",
    "configure",
    "Show the compressor's Configure dialog (ICM_CONFIGURE) on the terminal.",
    "The Configure dialog chooses the zyuv variant the driver compresses to\n"
    "(truncated, packed or compressed). OK stores it (with the playback setting) in\n"
    "the system.ini that is printed and exits with status 0; Cancel stores nothing\n"
    "and exits with status 3. Tab moves, the cursor keys move within a group and\n"
    "choose the option they reach, Space or the underlined letter chooses, Enter\n"
    "confirms, Escape cancels.\n"
    "Without a terminal on standard input and output the dialog cannot be shown: the\n"
    "command says so, changes nothing and exits with status 3, as for Cancel.\n",
    {},
    {},
    RunConfigure,
};

const Command kAboutCommand = {
    "about",
    "about",
    "Show the compressor's About box (ICM_ABOUT) on the terminal.",
    "Without a terminal on standard input and output the box cannot be shown: the\n"
    "command says so, with the box's text, and exits with status 3.\n",
    {},
    {},
    RunAbout,
};
