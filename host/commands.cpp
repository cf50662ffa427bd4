// The host's command set (see commands.h).
#include "commands.h"

#include <filesystem>
#include <map>
#include <memory>

#include "args.h"
#include "association.h"
#include "base64.h"
#include "data_folder.h"
#include "file_io.h"
#include "file_name.h"
#include "state_file.h"

namespace lumvo {

using nlohmann::json;

namespace {

enum class ArgType { String, Boolean, StringArray };

struct ArgSpec {
  const char* key;
  ArgType type;
};

const std::map<std::string, std::vector<ArgSpec>>& command_table() {
  static const std::map<std::string, std::vector<ArgSpec>> table = {
      {"pick_doc", {}},
      {"read_file", {{"path", ArgType::String}}},
      {"save_doc",
       {{"data", ArgType::String},
        {"defaultName", ArgType::String},
        {"filterName", ArgType::String},
        {"exts", ArgType::StringArray}}},
      {"load_state", {}},
      {"save_state", {{"data", ArgType::String}}},
      {"startup_file", {}},
      {"take_pending_files", {}},
      {"app_dir", {}},
      {"data_dir", {}},
      {"file_name_of", {{"path", ArgType::String}}},
      {"assoc_status", {}},
      {"assoc_set", {{"enable", ArgType::Boolean}}},
  };
  return table;
}

bool has_type(const json& v, ArgType type) {
  switch (type) {
    case ArgType::String: return v.is_string();
    case ArgType::Boolean: return v.is_boolean();
    case ArgType::StringArray:
      if (!v.is_array()) return false;
      for (const auto& e : v)
        if (!e.is_string()) return false;
      return true;
  }
  return false;
}

const char* type_name(ArgType type) {
  switch (type) {
    case ArgType::String: return "字符串";
    case ArgType::Boolean: return "布尔值";
    case ArgType::StringArray: return "字符串数组";
  }
  return "";
}

// The error for the first missing or mistyped argument, or nothing.
std::optional<std::string> check_args(const std::string& name, const std::vector<ArgSpec>& wanted, const json& args) {
  for (const auto& arg : wanted) {
    if (!args.is_object() || !args.contains(arg.key))
      return "命令 " + name + " 缺少参数 " + arg.key;
    if (!has_type(args[arg.key], arg.type))
      return "命令 " + name + " 的参数 " + arg.key + " 应为" + type_name(arg.type);
  }
  return std::nullopt;
}

json optional_string(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

// The folder that holds the host's files, for the settings panel; nothing when it cannot be named.
json data_dir(const Environment& env) {
  const auto folder = host_data_folder(env);
  return folder ? json(folder->string()) : json(nullptr);
}

}  // namespace

std::string with_default_extension(const std::string& path, const std::vector<std::string>& exts) {
  if (exts.empty() || exts[0].empty() || exts[0] == "*") return path;
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.find('.') == std::string::npos ? path + "." + exts[0] : path;
}

void Commands::dispatch(const std::string& name, json args, CommandReply reply) {
  const auto& table = command_table();
  const auto it = table.find(name);
  if (it == table.end()) return reply(CommandOutcome::failure("未知命令：" + name));
  if (auto err = check_args(name, it->second, args)) return reply(CommandOutcome::failure(*err));

  if (name == "pick_doc") return pick_doc(std::move(reply));
  if (name == "save_doc") return save_doc(args, std::move(reply));
  if (name == "read_file") return reply(read_file(args["path"].get<std::string>()));
  if (name == "load_state") return reply(load_state());
  if (name == "save_state") return reply(save_state(args["data"].get<std::string>()));
  if (name == "startup_file") return reply(CommandOutcome::of(optional_string(find_document_arg(ctx_.argv))));
  if (name == "take_pending_files") return reply(CommandOutcome::of(json(ctx_.pending.take())));
  if (name == "app_dir") return reply(CommandOutcome::of(app_dir(ctx_.env).string()));
  if (name == "data_dir") return reply(CommandOutcome::of(data_dir(ctx_.env)));
  if (name == "file_name_of") return reply(CommandOutcome::of(file_name_of(args["path"].get<std::string>())));
  if (name == "assoc_status") return reply(CommandOutcome::of(read_assoc_marker(ctx_.env)));
  if (name == "assoc_set") {
    const auto result = set_association(ctx_.env, args["enable"].get<bool>(), ctx_.icon ? ctx_.icon() : std::nullopt);
    return reply(result.ok ? CommandOutcome::of(result.message) : CommandOutcome::failure(result.message));
  }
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

CommandOutcome Commands::read_file(const std::string& path) {
  ReadResult read = read_whole_file(path);
  if (!read.bytes) return CommandOutcome::failure("无法读取文件：" + path + "（" + read.error + "）");
  return CommandOutcome::of_bytes(std::move(*read.bytes));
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
