// The host's command set: the named commands the page sends, in one table of names,
// argument types and handlers; their results and error texts. Results go to a reply
// callback, on the UI thread, once.
#pragma once
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command_table.h"
#include "convert.h"
#include "pending_files.h"
#include "save_sessions.h"
#include "print_commands.h"
#include "platform/dialogs.h"
#include "platform/printer.h"
#include "platform/recent_files.h"
#include "platform/environment.h"
#include "platform/font_matcher.h"
#include "platform/task_runner.h"

namespace lumvo {

struct CommandContext {
  Environment& env;
  Dialogs& dialogs;
  TaskRunner& tasks;
  PendingFiles& pending;
  std::vector<std::string> argv;                      // this process's command line
  std::function<std::optional<std::string>()> icon = {};  // the icon installed with the association
  FontMatcher* fonts = nullptr;                       // the system's fonts, when they can be asked
  ConvertRun* convert = nullptr;                      // `lumvo --convert`: the run the page works on
  std::function<void()> convert_done = {};            // the page has reported every file
  Printer* printer = nullptr;                         // none: the print commands answer that printing is unavailable
  RecentFiles* recent = nullptr;                      // the desktop's recent files, when there is a desktop
};

// The largest document read_file hands to the page: the page holds it whole, and so do
// the engines that draw it.
inline constexpr std::uint64_t kDocumentLimit = 512ull << 20;

// A saved name typed without an extension gets the first of `exts`.
std::string with_default_extension(const std::string& path, const std::vector<std::string>& exts);

class Commands {
 public:
  explicit Commands(CommandContext context);
  ~Commands();
  Commands(const Commands&) = delete;  // the table's handlers hold this object
  Commands& operator=(const Commands&) = delete;

  // Checks the name and the arguments, then runs the handler. Unknown names and missing or
  // mistyped arguments are answered with an error before any handler runs.
  void dispatch(const std::string& name, nlohmann::json args, CommandReply reply) {
    table_.dispatch(name, std::move(args), std::move(reply));
  }
  std::vector<std::string> names() const { return table_.names(); }
  // The page has gone away (reloaded or closed): saves it left open are dropped.
  void page_gone() { saves_.abort_all(); }

 private:
  CommandTable make_table();

  void pick_doc(CommandReply reply);
  // The save dialog with the arguments defaultName, filterName and exts, opened in the
  // folder of the optional `document` (the path of the document saved from): the path to
  // write, with the default extension added, or nothing when the user cancels.
  void choose_save_path(nlohmann::json& args, std::function<void(std::optional<std::string>)> done);
  void save_doc(nlohmann::json& args, CommandReply reply);
  void save_begin(nlohmann::json& args, CommandReply reply);
  void convert_save_begin(nlohmann::json& args, CommandReply reply);
  CommandOutcome convert_report(nlohmann::json& args);
  void read_file(const std::string& path, CommandReply reply);
  CommandOutcome load_state();
  CommandOutcome save_state(const std::string& data);
  CommandOutcome note_recent(const std::string& path);

  CommandContext ctx_;
  SaveSessions saves_;
  PrintCommands print_;
  CommandTable table_;
};

}  // namespace lumvo
