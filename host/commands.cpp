// The host's command set (see commands.h).
#include "commands.h"

#include <filesystem>
#include <memory>

#include "args.h"
#include "association.h"
#include "base64.h"
#include "data_folder.h"
#include "document_folder.h"
#include "file_io.h"
#include "file_name.h"
#include "save_sessions.h"
#include "signature_commands.h"
#include "state_file.h"
#include "system_fonts.h"

namespace lumvo {

using nlohmann::json;

namespace {

// Ties the page's command names to handlers that open dialogs, read and write files, keep the
// page's state and pass work on to printing, signatures and conversion. Simple commands answer
// before they return; those that wait for a dialog or a worker carry the reply along in a
// callback. A document is saved either in one call through save_doc or in pieces, where save_begin
// opens a session in saves_ and later commands name it by id. A conversion writes through the same
// sessions but takes its paths from the plan instead of a dialog. The handlers hold a pointer to
// the Commands object, so it must outlive them.
json optional_string(const std::optional<std::string>& s) { return s ? json(*s) : json(nullptr); }

// The folder that holds the host's files, for the settings panel; nothing when it cannot be named.
json data_dir(const Environment& env) {
  const auto folder = host_data_folder(env);
  return optional_string(folder ? std::optional(folder->string()) : std::nullopt);
}

}  // namespace

std::string with_default_extension(const std::string& path, const std::vector<std::string>& exts) {
  // With no extension to offer, or the "*" of an all-files filter, the name stays as typed.
  if (exts.empty() || exts[0].empty() || exts[0] == "*") return path;
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Just the last path part is searched for a dot: "/a.b/report" with "pdf" becomes
  // "/a.b/report.pdf", while "v1.2" counts as having an extension and stays.
  return name.find('.') == std::string::npos ? path + "." + exts[0] : path;
}

// Members are initialised in the order they are declared, so ctx_ must stay the first: saves_ and
// print_ are built from it. The moved-from context must not be used here.
Commands::Commands(CommandContext context)
    : ctx_(std::move(context)), saves_(ctx_.tasks), print_(ctx_.env, ctx_.tasks, ctx_.printer), table_(make_table()) {}

Commands::~Commands() = default;

CommandTable Commands::make_table() {
  using S = ArgType;
  // Wraps a function that returns json into a handler that replies at once; an exception from it
  // is answered by dispatch.
  const auto value = [](auto produce) {
    return [produce](json& args, CommandReply reply) { reply(CommandOutcome::of(produce(args))); };
  };
  // Indexing a const json by a missing key is undefined, so each key read this way must be listed
  // in its entry, where dispatch has checked that it is there and is a string.
  const auto text = [](const json& args, const char* key) { return args[key].get<std::string>(); };
  return CommandTable({
      {"pick_doc", {}, [this](json&, CommandReply reply) { pick_doc(std::move(reply)); }},
      {"read_file", {{"path", S::String}}, [this, text](json& args, CommandReply reply) { read_file(text(args, "path"), std::move(reply)); }},
      {"save_doc",
       {{"data", S::String}, {"defaultName", S::String}, {"filterName", S::String}, {"exts", S::StringArray}},
       [this](json& args, CommandReply reply) { save_doc(args, std::move(reply)); }},
      {"load_state", {}, [this](json&, CommandReply reply) { reply(load_state()); }},
      {"save_state", {{"data", S::String}}, [this, text](json& args, CommandReply reply) { reply(save_state(text(args, "data"))); }},
      {"note_recent", {{"path", S::String}}, [this, text](json& args, CommandReply reply) { reply(note_recent(text(args, "path"))); }},
      {"startup_file", {}, value([this](json&) { return optional_string(find_document_arg(ctx_.argv)); })},
      {"take_pending_files", {}, value([this](json&) { return json(ctx_.pending.take()); })},
      {"app_dir", {}, value([this](json&) { return json(app_dir(ctx_.env).string()); })},
      {"data_dir", {}, value([this](json&) { return data_dir(ctx_.env); })},
      {"file_name_of", {{"path", S::String}}, value([text](json& args) { return json(file_name_of(text(args, "path"))); })},
      {"assoc_status", {}, value([this](json&) { return json(read_assoc_marker(ctx_.env)); })},
      {"assoc_set", {{"enable", S::Boolean}},
       [this](json& args, CommandReply reply) {
         // Without an icon function the association is set with no icon.
         const auto result = set_association(ctx_.env, args["enable"].get<bool>(), ctx_.icon ? ctx_.icon() : std::nullopt);
         reply(result.ok ? CommandOutcome::of(result.message) : CommandOutcome::failure(result.message));
       }},
      // Saves in pieces: the dialog first, then the bytes as they are made (see save_sessions.h).
      {"save_begin", {{"defaultName", S::String}, {"filterName", S::String}, {"exts", S::StringArray}},
       [this](json& args, CommandReply reply) { save_begin(args, std::move(reply)); }},
      {"save_write", {{"id", S::String}, {"data", S::String}},
       [this, text](json& args, CommandReply reply) {
         // The piece is moved out of args rather than copied, as it can be large.
         saves_.write(text(args, "id"), std::move(args["data"].get_ref<std::string&>()), std::move(reply));
       }},
      {"save_commit", {{"id", S::String}}, [this, text](json& args, CommandReply reply) { saves_.commit(text(args, "id"), std::move(reply)); }},
      {"save_abort", {{"id", S::String}}, [this, text](json& args, CommandReply reply) { saves_.abort(text(args, "id"), std::move(reply)); }},
      // `lumvo --convert`: the page's side of the run (see convert.h); refused in the viewer.
      {"convert_job", {}, value([this](json&) { return ctx_.convert ? ctx_.convert->job() : json(nullptr); })},
      {"convert_save_begin", {{"index", S::String}, {"name", S::String}},
       [this](json& args, CommandReply reply) { convert_save_begin(args, std::move(reply)); }},
      {"convert_report", {{"index", S::String}, {"ok", S::Boolean}, {"message", S::String}, {"pages", S::String}},
       [this](json& args, CommandReply reply) { reply(convert_report(args)); }},
      {"convert_done", {},
       [this](json&, CommandReply reply) {
         // The answer goes out before convert_done runs, so nothing that callback does can hold it
         // back.
         reply(CommandOutcome::of(nullptr));
         if (ctx_.convert_done) ctx_.convert_done();
       }},
      {"verify_signatures", {{"path", S::String}},
       [this, text](json& args, CommandReply reply) { verify_signatures_command(ctx_.tasks, ctx_.env, text(args, "path"), std::move(reply)); }},
      {"trusted_roots", {}, [this](json&, CommandReply reply) { reply(trusted_roots_command(ctx_.env)); }},
      {"add_trusted_root", {}, [this](json&, CommandReply reply) { add_trusted_root_command(ctx_.dialogs, ctx_.env, std::move(reply)); }},
      {"remove_trusted_root", {{"id", S::String}},
       [this, text](json& args, CommandReply reply) { reply(remove_trusted_root_command(ctx_.env, text(args, "id"))); }},
      {"system_font", {{"family", S::String}, {"text", S::String}},
       [this, text](json& args, CommandReply reply) { reply(system_font_command(ctx_.fonts, text(args, "family"), text(args, "text"))); }},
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
  // A cancelled dialog is answered with null, not with an error, so the page can tell the two
  // apart.
  ctx_.dialogs.choose_open(options, [reply = std::move(reply)](std::optional<std::string> path) {
    reply(CommandOutcome::of(optional_string(path)));
  });
}

namespace {

// Decodes and writes on a worker thread; replies with the path, or why it failed.
void write_saved(TaskRunner& tasks, std::shared_ptr<std::string> data, const std::string& path, CommandReply reply) {
  // Shared by both functions below: the first fills it on the worker, the second hands it to the
  // reply.
  auto outcome = std::make_shared<CommandOutcome>();
  tasks.run_blocking(
      [data, path, outcome] {
        // Failures such as running out of memory while decoding become an error outcome instead of
        // leaving the worker's function.
        try {
          const std::string bytes = decode_base64_tolerant(*data);
          data->clear();
          // clear alone keeps the capacity. Base64 takes 4 characters for 3 bytes, so a 300 MB
          // file would otherwise keep 400 MB of text in memory during the write.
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

void Commands::choose_save_path(json& args, std::function<void(std::optional<std::string>)> done) {
  // Copied out of args, which may be gone by the time the dialog answers.
  auto exts = args["exts"].get<std::vector<std::string>>();
  SaveDialogOptions options{"保存文件", args["defaultName"].get<std::string>(), {}, {}};
  if (!exts.empty()) options.filters.push_back({args["filterName"].get<std::string>(), exts});
  // "document" is not in the table's argument lists, so a page that leaves it out gets no error,
  // and the dialog gets no folder when none is found.
  if (auto folder = document_folder(optional_text(args, "document"))) options.folder = folder->string();
  // The callback holds the dialogs and not this object, so it needs just the Dialogs to be alive
  // when it runs.
  Dialogs& dialogs = ctx_.dialogs;
  dialogs.choose_save(options, [&dialogs, exts, done = std::move(done)](std::optional<std::string> chosen) {
    // Each way through this callback ends in one call of done, either here or from the replace
    // question; a command that drops it would leave the page without an answer.
    if (!chosen) return done(std::nullopt);
    const std::string path = with_default_extension(*chosen, exts);
    // The dialog asked about replacing the name as typed; the extension added here can
    // name another file that exists, and that one is asked about now.
    std::error_code ec;
    // "report" becomes "report.pdf", and if that exists the user is asked. With the error code, a
    // failed test counts as not existing instead of throwing.
    if (path == *chosen || !std::filesystem::exists(path, ec)) return done(path);
    // Declining to replace gives the same result as cancelling the dialog.
    dialogs.confirm_replace(path, [path, done](bool replace) { done(replace ? std::optional(path) : std::nullopt); });
  });
}

void Commands::save_doc(json& args, CommandReply reply) {
  // Moved out before the dialog opens, since args does not outlive this call. The shared pointer
  // keeps the callback copyable, as std::function requires, without copying the text.
  auto data = std::make_shared<std::string>(std::move(args["data"].get_ref<std::string&>()));
  TaskRunner& tasks = ctx_.tasks;
  choose_save_path(args, [&tasks, data, reply = std::move(reply)](std::optional<std::string> path) {
    // Null means cancelled; the document's text is freed along with the callback.
    if (!path) return reply(CommandOutcome::of(nullptr));
    write_saved(tasks, data, *path, reply);
  });
}

void Commands::save_begin(json& args, CommandReply reply) {
  // Needs this object when the dialog answers, because the session is opened in its saves_.
  choose_save_path(args, [this, reply = std::move(reply)](std::optional<std::string> path) {
    if (!path) return reply(CommandOutcome::of(nullptr));
    saves_.begin(*path, reply);
  });
}

namespace {

// Reads up to six digits, so the largest result is 999999: stoul can neither throw nor overflow,
// and a page count fits an int. An empty text, a sign or a space gives nothing.
std::optional<std::size_t> index_of(const std::string& text) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoul(text);
}

const char* const kNotConverting = "当前没有进行中的转换";

}  // namespace

void Commands::convert_save_begin(json& args, CommandReply reply) {
  // Outside a conversion run the pointer is null, and the command is refused.
  if (!ctx_.convert) return reply(CommandOutcome::failure(kNotConverting));
  const auto index = index_of(args["index"].get<std::string>());
  const std::string name = args["name"].get<std::string>();
  // A malformed index, one that is out of range or already reported, and a name that does not fit
  // the plan all end in the same error.
  const auto path = index ? ctx_.convert->output_path(*index, name) : std::nullopt;
  if (!path) return reply(CommandOutcome::failure("转换输出名称无效：" + name));
  // No dialog is shown; from here on the page uses the same save commands as for a dialog save.
  saves_.begin(path->string(), std::move(reply));
}

CommandOutcome Commands::convert_report(json& args) {
  if (!ctx_.convert) return CommandOutcome::failure(kNotConverting);
  const auto index = index_of(args["index"].get<std::string>());
  const auto pages = index_of(args["pages"].get<std::string>());
  // The two optionals are tested before they are dereferenced. report itself returns false for an
  // unknown index or a file already reported, so a repeated report is an error.
  if (!index || !pages ||
      !ctx_.convert->report(*index, args["ok"].get<bool>(), args["message"].get<std::string>(), static_cast<int>(*pages)))
    return CommandOutcome::failure("转换结果无效");
  return CommandOutcome::of(nullptr);
}

// Off the UI thread: a slow disk or a large file never freezes the window.
void Commands::read_file(const std::string& path, CommandReply reply) {
  // Starts out as a failure, so if the worker's function ends early, by an exception for instance,
  // the reply still carries an error and not an empty value.
  auto outcome = std::make_shared<CommandOutcome>(CommandOutcome::failure("无法读取文件：" + path + "（读取中断）"));
  ctx_.tasks.run_blocking(
      [path, outcome] {
        // The limit is 512 << 20, or 536870912 bytes. The content is then moved into the outcome,
        // which avoids a second copy of a large document.
        ReadResult read = read_whole_file(path, kDocumentLimit);
        *outcome = read.bytes ? CommandOutcome::of_bytes(std::move(*read.bytes))
                              : CommandOutcome::failure("无法读取文件：" + path + "（" + read.error + "）");
      },
      [outcome, reply = std::move(reply)] { reply(std::move(*outcome)); });
}

CommandOutcome Commands::load_state() {
  const auto path = state_file_path(ctx_.env);
  // With no folder, no readable file or damaged text the page gets an empty object, so a first
  // start looks like any other and no error is shown.
  if (!path) return CommandOutcome::of("{}");
  const ReadResult read = read_whole_file(*path);
  // A json string that is not valid UTF-8 makes nlohmann's dump throw, so such content is dropped
  // here. Whether it parses as JSON is left to the page.
  if (!read.bytes || !is_valid_utf8(*read.bytes)) return CommandOutcome::of("{}");
  return CommandOutcome::of(*read.bytes);
}

// A document that opened enters the desktop's recent files; only a readable file by its
// absolute path, as the page knows it from opening it.
CommandOutcome Commands::note_recent(const std::string& path) {
  std::error_code ec;
  // A relative path would depend on the working directory. With the error code, a missing file
  // simply gives false instead of throwing.
  if (!is_valid_utf8(path) || !std::filesystem::path(path).is_absolute() || !std::filesystem::is_regular_file(path, ec))
    return CommandOutcome::failure("不是可记录的文件：" + path);
  // Without a desktop list the command still succeeds, so the page needs no special case.
  if (ctx_.recent) ctx_.recent->add(path);
  return CommandOutcome::of(nullptr);
}

CommandOutcome Commands::save_state(const std::string& data) {
  const auto path = state_file_path(ctx_.env);
  // Unlike load_state this is an error, as the page's changes would otherwise be lost without a
  // word.
  if (!path) return CommandOutcome::failure("保存状态失败：没有可用的用户配置文件夹");
  // The result holds an error text on failure and nothing on success. The data is stored as
  // received.
  if (auto err = write_file_atomic(*path, data)) return CommandOutcome::failure("保存状态失败：" + *err);
  return CommandOutcome::of(nullptr);
}

}  // namespace lumvo
