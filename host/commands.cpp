// The host's command set (see commands.h).
#include "commands.h"

#include <filesystem>
#include <memory>

#include "args.h"
#include "association.h"
#include "base64.h"
#include "data_folder.h"
#include "file_io.h"
#include "file_name.h"
#include "signature_commands.h"
#include "state_file.h"

namespace lumvo {

using nlohmann::json;

namespace {

json optional_string(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

// The folder that holds the host's files, for the settings panel; nothing when it cannot be named.
json data_dir(const Environment& env) {
  const auto folder = host_data_folder(env);
  return optional_string(folder ? std::optional(folder->string()) : std::nullopt);
}

}  // namespace

std::string with_default_extension(const std::string& path, const std::vector<std::string>& exts) {
  if (exts.empty() || exts[0].empty() || exts[0] == "*") return path;
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.find('.') == std::string::npos ? path + "." + exts[0] : path;
}

Commands::Commands(CommandContext context)
    : ctx_(std::move(context)), print_(ctx_.env, ctx_.tasks, ctx_.printer), table_(make_table()) {}

CommandTable Commands::make_table() {
  using S = ArgType;
  const auto value = [](auto produce) {
    return [produce](json& args, CommandReply reply) { reply(CommandOutcome::of(produce(args))); };
  };
  const auto text = [](const json& args, const char* key) { return args[key].get<std::string>(); };
  return CommandTable({
      {"pick_doc", {}, [this](json&, CommandReply reply) { pick_doc(std::move(reply)); }},
      {"read_file", {{"path", S::String}}, [this, text](json& args, CommandReply reply) { read_file(text(args, "path"), std::move(reply)); }},
      {"save_doc",
       {{"data", S::String}, {"defaultName", S::String}, {"filterName", S::String}, {"exts", S::StringArray}},
       [this](json& args, CommandReply reply) { save_doc(args, std::move(reply)); }},
      {"load_state", {}, [this](json&, CommandReply reply) { reply(load_state()); }},
      {"save_state", {{"data", S::String}}, [this, text](json& args, CommandReply reply) { reply(save_state(text(args, "data"))); }},
      {"startup_file", {}, value([this](json&) { return optional_string(find_document_arg(ctx_.argv)); })},
      {"take_pending_files", {}, value([this](json&) { return json(ctx_.pending.take()); })},
      {"app_dir", {}, value([this](json&) { return json(app_dir(ctx_.env).string()); })},
      {"data_dir", {}, value([this](json&) { return data_dir(ctx_.env); })},
      {"file_name_of", {{"path", S::String}}, value([text](json& args) { return json(file_name_of(text(args, "path"))); })},
      {"assoc_status", {}, value([this](json&) { return json(read_assoc_marker(ctx_.env)); })},
      {"assoc_set", {{"enable", S::Boolean}},
       [this](json& args, CommandReply reply) {
         const auto result = set_association(ctx_.env, args["enable"].get<bool>(), ctx_.icon ? ctx_.icon() : std::nullopt);
         reply(result.ok ? CommandOutcome::of(result.message) : CommandOutcome::failure(result.message));
       }},
      {"verify_signatures", {{"path", S::String}},
       [this, text](json& args, CommandReply reply) { verify_signatures_command(ctx_.tasks, ctx_.env, text(args, "path"), std::move(reply)); }},
      {"trusted_roots", {}, [this](json&, CommandReply reply) { reply(trusted_roots_command(ctx_.env)); }},
      {"add_trusted_root", {}, [this](json&, CommandReply reply) { add_trusted_root_command(ctx_.dialogs, ctx_.env, std::move(reply)); }},
      {"remove_trusted_root", {{"id", S::String}},
       [this, text](json& args, CommandReply reply) { reply(remove_trusted_root_command(ctx_.env, text(args, "id"))); }},
      // printing: a job of prepared pages, then the print dialog
      {"print_begin", {}, [this](json& args, CommandReply reply) { print_.begin(args, std::move(reply)); }},
      {"print_page", {{"job", S::String}, {"data", S::String}},
       [this](json& args, CommandReply reply) { print_.add_page(args, std::move(reply)); }},
      {"print_run", {{"job", S::String}, {"title", S::String}, {"twoUp", S::Boolean}},
       [this](json& args, CommandReply reply) { print_.run(args, std::move(reply)); }},
      {"print_cancel", {{"job", S::String}}, [this](json& args, CommandReply reply) { print_.cancel(args, std::move(reply)); }},
  });
}

void Commands::pick_doc(CommandReply reply) {
  OpenDialogOptions options{"选择 OFD 或 PDF 文件",
                            {{"OFD / PDF 文档", {"ofd", "pdf"}},
                             {"OFD 文档", {"ofd"}},
                             {"PDF 文档", {"pdf"}},
                             {"所有文件", {"*"}}}};
  ctx_.dialogs.choose_open(options, [reply = std::move(reply)](std::optional<std::string> path) {
    reply(CommandOutcome::of(optional_string(path)));
  });
}

namespace {

// Decodes and writes on a worker thread; replies with the path, or why it failed.
void write_saved(TaskRunner& tasks, std::shared_ptr<std::string> data, const std::string& path, CommandReply reply) {
  auto outcome = std::make_shared<CommandOutcome>();
  tasks.run_blocking(
      [data, path, outcome] {
        try {
          const std::string bytes = decode_base64_tolerant(*data);
          data->clear();
          data->shrink_to_fit();
          if (auto err = write_file_atomic(path, bytes))
            *outcome = CommandOutcome::failure("写入文件失败：" + *err);
          else
            *outcome = CommandOutcome::of(path);
        } catch (const std::exception& e) {
          *outcome = CommandOutcome::failure(std::string("对话框任务失败：") + e.what());
        }
      },
      [outcome, reply] { reply(std::move(*outcome)); });
}

}  // namespace

void Commands::save_doc(json& args, CommandReply reply) {
  auto exts = args["exts"].get<std::vector<std::string>>();
  SaveDialogOptions options{"保存文件", args["defaultName"].get<std::string>(), {}};
  if (!exts.empty()) options.filters.push_back({args["filterName"].get<std::string>(), exts});
  auto data = std::make_shared<std::string>(std::move(args["data"].get_ref<std::string&>()));
  TaskRunner& tasks = ctx_.tasks;
  Dialogs& dialogs = ctx_.dialogs;
  dialogs.choose_save(options, [&tasks, &dialogs, data, exts, reply = std::move(reply)](std::optional<std::string> chosen) {
    if (!chosen) return reply(CommandOutcome::of(nullptr));
    const std::string path = with_default_extension(*chosen, exts);
    // The dialog asked about replacing the name as typed; the extension added here can
    // name another file that exists, and that one is asked about now.
    std::error_code ec;
    if (path == *chosen || !std::filesystem::exists(path, ec)) return write_saved(tasks, data, path, reply);
    dialogs.confirm_replace(path, [&tasks, data, path, reply](bool replace) {
      if (!replace) return reply(CommandOutcome::of(nullptr));
      write_saved(tasks, data, path, reply);
    });
  });
}

// Off the UI thread: a slow disk or a large file never freezes the window.
void Commands::read_file(const std::string& path, CommandReply reply) {
  auto outcome = std::make_shared<CommandOutcome>(CommandOutcome::failure("无法读取文件：" + path + "（读取中断）"));
  ctx_.tasks.run_blocking(
      [path, outcome] {
        ReadResult read = read_whole_file(path, kDocumentLimit);
        *outcome = read.bytes ? CommandOutcome::of_bytes(std::move(*read.bytes))
                              : CommandOutcome::failure("无法读取文件：" + path + "（" + read.error + "）");
      },
      [outcome, reply = std::move(reply)] { reply(std::move(*outcome)); });
}

CommandOutcome Commands::load_state() {
  const ReadResult read = read_whole_file(state_file_path(ctx_.env));
  if (!read.bytes || !is_valid_utf8(*read.bytes)) return CommandOutcome::of("{}");
  return CommandOutcome::of(*read.bytes);
}

CommandOutcome Commands::save_state(const std::string& data) {
  if (auto err = write_file_atomic(state_file_path(ctx_.env), data)) return CommandOutcome::failure("保存状态失败：" + *err);
  return CommandOutcome::of(nullptr);
}

}  // namespace lumvo
