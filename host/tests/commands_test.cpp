// The command set as the page sees it: routing, argument checks, results and error texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "commands.h"
#include "fakes.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;
using nlohmann::json;

// Sends commands by name through Commands::dispatch and checks the value, bytes or error text that
// comes back. The fixture owns the fakes and the argv, and run() builds a new Commands over them
// for each call, so a test that calls twice relies on the temporary folders, the pending list and
// the fakes to carry state over. value() and error() wrap run() and also check the kind of
// outcome. A test sets the dialogs, the environment or argv first and calls afterwards.
struct CommandsTest : ::testing::Test {
  UserFolders user;
  FakeDialogs dialogs;
  InlineTasks tasks;
  PendingFiles pending;
  FakeRecentFiles recent;
  std::vector<std::string> argv{"lumvo", "--foo", "D:\\Doc.OFD"};

  // InlineTasks runs the work inside the call, so the reply is expected by the time dispatch
  // returns. A second reply or none fails the test, and the fallback outcome lets the caller go on
  // without reading an empty optional.
  CommandOutcome run(const std::string& name, const json& args = json::object()) {
    CommandContext context{user.env, dialogs, tasks, pending, argv, [] { return std::optional<std::string>("PNG"); }};
    context.recent = &recent;
    Commands commands(std::move(context));
    std::optional<CommandOutcome> result;
    commands.dispatch(name, args, [&](CommandOutcome o) {
      EXPECT_FALSE(result) << name << " replied twice";
      result = std::move(o);
    });
    EXPECT_TRUE(result) << name << " never replied";
    return result.value_or(CommandOutcome::failure("no reply"));
  }
  json value(const std::string& name, const json& args = json::object()) {
    const auto o = run(name, args);
    EXPECT_EQ(o.kind, CommandOutcome::Kind::Value) << name << ": " << o.error;
    return o.value;
  }
  std::string error(const std::string& name, const json& args = json::object()) {
    const auto o = run(name, args);
    EXPECT_EQ(o.kind, CommandOutcome::Kind::Error) << name;
    return o.error;
  }
};

TEST_F(CommandsTest, UnknownNamesAndBadArgumentsAreRejectedBeforeAnyHandler) {
  EXPECT_EQ(error("open_everything"), "未知命令：open_everything");
  // Names are matched with their case: Read_File is not read_file.
  EXPECT_EQ(error("Read_File", {{"path", "/x"}}), "未知命令：Read_File");
  const struct {
    const char* name;
    json args;
  } bad[] = {
      {"read_file", json::object()},
      {"read_file", {{"Path", "/x"}}},
      {"read_file", {{"path", 3}}},
      {"read_file", nullptr},
      {"save_state", {{"data", json::object()}}},
      {"assoc_set", {{"enable", "true"}}},
      {"file_name_of", {{"path", nullptr}}},
      {"save_doc", {{"data", "AA"}, {"defaultName", "a.png"}, {"filterName", "PNG"}}},
      {"save_doc", {{"data", "AA"}, {"defaultName", "a.png"}, {"filterName", "PNG"}, {"exts", {"png", 1}}}},
      {"save_doc", {{"data", "AA"}, {"defaultName", 5}, {"filterName", "PNG"}, {"exts", {"png"}}}},
  };
  // The message has to name the command. The rows cover an absent key, a key in the wrong case,
  // values of the wrong type, null in place of the arguments, and an array with one element that
  // is not a string.
  for (const auto& c : bad) EXPECT_NE(error(c.name, c.args).find(c.name), std::string::npos) << c.args.dump();
  EXPECT_FALSE(dialogs.last_save) << "no dialog opens for a bad save_doc";
  // The refused assoc_set row must not have created this file.
  EXPECT_FALSE(fs::exists(user.config("mimeapps.list")));
}

TEST_F(CommandsTest, ExtraArgumentKeysAreIgnored) {
  // C:\a\b.ofd gives b.ofd, so a backslash counts as a separator.
  EXPECT_EQ(value("file_name_of", {{"path", "C:\\a\\b.ofd"}, {"extra", 1}}), "b.ofd");
}

TEST_F(CommandsTest, ReadFileGivesTheBytesOrThePathAndReason) {
  write_text(user.root / "empty.ofd", "");
  // The length is explicit because the literal holds a \x00; the 0xff shows that bytes which are
  // not valid UTF-8 come back unchanged.
  write_text(user.root / "doc.ofd", std::string("PK\x03\x04\x00\xff", 6));
  auto empty = run("read_file", {{"path", (user.root / "empty.ofd").string()}});
  EXPECT_EQ(empty.kind, CommandOutcome::Kind::Bytes);
  EXPECT_EQ(empty.bytes, "");
  auto doc = run("read_file", {{"path", (user.root / "doc.ofd").string()}});
  EXPECT_EQ(doc.bytes, std::string("PK\x03\x04\x00\xff", 6));

  const std::string missing = (user.root / "x.ofd").string();
  EXPECT_EQ(error("read_file", {{"path", missing}}), "无法读取文件：" + missing + "（文件不存在）");
  EXPECT_EQ(error("read_file", {{"path", user.root.path().string()}}),
            "无法读取文件：" + user.root.path().string() + "（这是一个文件夹）");
}

TEST_F(CommandsTest, ReadFileRefusesWhatIsNotARegularFileAndRunsOffTheUiThread) {
  // Opening a FIFO that has no writer would block, and /dev/zero never ends, so both must be
  // refused by file type. The second is reached through a symlink with a .pdf name, so the type
  // that counts is the target's.
  const auto fifo = user.root / "x.ofd";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", user.root / "zero.pdf");
  EXPECT_EQ(error("read_file", {{"path", fifo.string()}}), "无法读取文件：" + fifo.string() + "（不是普通文件）");
  EXPECT_EQ(error("read_file", {{"path", (user.root / "zero.pdf").string()}}),
            "无法读取文件：" + (user.root / "zero.pdf").string() + "（不是普通文件）");
  // 512 × 1,048,576 = 536,870,912 bytes.
  EXPECT_EQ(kDocumentLimit, 512ull << 20);

  // Held tasks: the command answers only once its work has run on the worker.
  struct HeldTasks : TaskRunner {
    std::vector<std::pair<std::function<void()>, std::function<void()>>> held;
    void run_blocking(std::function<void()> work, std::function<void()> done) override {
      held.emplace_back(std::move(work), std::move(done));
    }
  } held;
  write_text(user.root / "doc.ofd", "PK");
  Commands commands({user.env, dialogs, held, pending, argv, nullptr});
  std::optional<CommandOutcome> result;
  commands.dispatch("read_file", {{"path", (user.root / "doc.ofd").string()}}, [&](CommandOutcome o) { result = std::move(o); });
  // An assertion that stops the test, since held[0] is used below.
  ASSERT_EQ(held.held.size(), 1u);
  EXPECT_FALSE(result) << "nothing was read on the calling thread";
  // first is the work and second the completion. The reply has to come from the completion, so the
  // result is still empty between the two calls.
  held.held[0].first();
  EXPECT_FALSE(result);
  held.held[0].second();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->bytes, "PK");
}

TEST_F(CommandsTest, StateIsStoredAndReturnedAsOpaqueText) {
  EXPECT_EQ(value("load_state"), "{}") << "no state file anywhere";
  EXPECT_EQ(value("save_state", {{"data", "not json, kept as is ✓"}}), nullptr);
  EXPECT_EQ(value("load_state"), "not json, kept as is ✓");
  EXPECT_EQ(value("save_state", {{"data", ""}}), nullptr);
  EXPECT_EQ(value("load_state"), "") << "an existing empty file is an empty text";
  // The byte 0xff cannot occur in UTF-8, so this file is answered with {} like a missing one,
  // while an empty file is answered as it is.
  write_text(user.config("Lumvo/dir-edozev-state.json"), "bad \xff utf-8");
  EXPECT_EQ(value("load_state"), "{}");
}

TEST_F(CommandsTest, WithoutAConfigFolderStateIsNeitherSavedNorReadBesideTheProgram) {
  // This removes HOME and XDG_CONFIG_HOME together, so no configuration folder can be derived. The
  // program path stays set, which leaves its folder opt as the place that must not be used.
  user.env.vars.clear();
  fs::create_directories(user.root / "opt");
  EXPECT_EQ(error("save_state", {{"data", "{\"a\":1}"}}), "保存状态失败：没有可用的用户配置文件夹");
  EXPECT_FALSE(fs::exists(user.root / "opt/dir-edozev-state.json"));
  // A state file beside the program is passed over: the answer stays {} and not this content.
  write_text(user.root / "opt/dir-edozev-state.json", "{\"recent\":[\"/planted.ofd\"]}");
  EXPECT_EQ(value("load_state"), "{}");
}

TEST_F(CommandsTest, OpenedDocumentsEnterTheDesktopsRecentFiles) {
  const auto doc = user.root / "文档/报告.ofd";
  write_text(doc, "PK");
  EXPECT_EQ(value("note_recent", {{"path", doc.string()}}), nullptr);
  // A relative path, a file that does not exist and a folder are refused alike.
  for (const std::string bad : {std::string("报告.ofd"), (user.root / "gone.ofd").string(), user.root.path().string()})
    EXPECT_EQ(error("note_recent", {{"path", bad}}).rfind("不是可记录的文件", 0), 0u) << bad;
  // The fake is shared by the calls above, so one entry shows that the refused paths added
  // nothing.
  EXPECT_EQ(recent.added, std::vector<std::string>{doc.string()});
}

TEST_F(CommandsTest, StartupFileAndPendingFiles) {
  // The option --foo comes before the document in argv and does not keep the path from being
  // found.
  EXPECT_EQ(value("startup_file"), "D:\\Doc.OFD");
  EXPECT_EQ(value("startup_file"), "D:\\Doc.OFD") << "asking does not consume it";
  // Assigning argv is enough, as run() hands it to a new Commands each time. a.txt is not taken as
  // a startup document, so the answer is null.
  argv = {"lumvo", "a.txt"};
  EXPECT_EQ(value("startup_file"), nullptr);

  pending.append("C:\\a\\b.PDF");
  pending.append("/two.ofd");
  // The paths come out in the order they were appended, and taking them empties the list: the next
  // call gives an empty array, not null.
  EXPECT_EQ(value("take_pending_files"), json({"C:\\a\\b.PDF", "/two.ofd"}));
  EXPECT_EQ(value("take_pending_files"), json::array());
}

TEST_F(CommandsTest, AppDirAndFileNameOf) {
  // The fake program path is opt/lumvo under the root, so its folder is opt.
  EXPECT_EQ(value("app_dir"), (user.root / "opt").string());
  EXPECT_EQ(value("data_dir"), user.config("Lumvo").string());
  // Each erase takes away one source: first XDG_CONFIG_HOME, which leaves .config under HOME, then
  // HOME itself, after which the answer is null.
  user.env.vars.erase("XDG_CONFIG_HOME");
  EXPECT_EQ(value("data_dir"), (user.root / "home/.config/Lumvo").string());
  user.env.vars.erase("HOME");
  EXPECT_EQ(value("data_dir"), nullptr);
  // A bare drive root has no last part to cut out, so the path comes back whole.
  EXPECT_EQ(value("file_name_of", {{"path", "C:\\"}}), "C:\\");
}

TEST_F(CommandsTest, PickDocAsksWithTheFiltersAndPassesTheAnswerOn) {
  dialogs.answer = "/docs/a.ofd";
  EXPECT_EQ(value("pick_doc"), "/docs/a.ofd");
  ASSERT_TRUE(dialogs.last_open);
  EXPECT_EQ(dialogs.last_open->title, "选择 OFD 或 PDF 文件");
  ASSERT_EQ(dialogs.last_open->filters.size(), 4u);
  EXPECT_EQ(dialogs.last_open->filters[0].name, "OFD / PDF 文档");
  EXPECT_EQ(dialogs.last_open->filters[0].extensions, (std::vector<std::string>{"ofd", "pdf"}));
  EXPECT_EQ(dialogs.last_open->filters[3].name, "所有文件");
  EXPECT_EQ(dialogs.last_open->filters[3].extensions, std::vector<std::string>{"*"});
  // An empty answer stands for a cancelled dialog, which is a null value and not an error.
  dialogs.answer.reset();
  EXPECT_EQ(value("pick_doc"), nullptr);
}

TEST_F(CommandsTest, TheSaveDialogOpensInTheFolderOfTheDocumentSavedFrom) {
  fs::create_directories(user.root / "文档");
  // Runs both save commands with a cancelled dialog: the fake records the options before it
  // answers, so the folder can be read without a file being written. The folder returned is the
  // one from save_begin, the later of the two.
  const auto folder_for = [&](const json& document) {
    json args = {{"data", "AA"}, {"defaultName", "报告.pdf"}, {"filterName", "PDF 文档"}, {"exts", {"pdf"}}};
    // A null leaves the key out altogether, whereas "" and 5 are sent as they are.
    if (!document.is_null()) args["document"] = document;
    dialogs.answer = std::nullopt;
    for (const char* command : {"save_doc", "save_begin"}) {
      EXPECT_EQ(value(command, args), nullptr) << "cancelled";
      EXPECT_EQ(dialogs.last_save->default_name, "报告.pdf");
    }
    return dialogs.last_save->folder;
  };
  EXPECT_EQ(folder_for((user.root / "文档" / "报告.ofd").string()), (user.root / "文档").string());
  EXPECT_EQ(folder_for((user.root / "gone" / "报告.ofd").string()), "") << "a folder that is not there";
  EXPECT_EQ(folder_for(""), "") << "a document opened without a path";
  EXPECT_EQ(folder_for(nullptr), "");
  EXPECT_EQ(folder_for(5), "") << "not a text";
}

TEST_F(CommandsTest, SaveDocWritesTheDecodedBytesToTheChosenPath) {
  // Sets the dialog's answer first and then runs save_doc; chosen is relative to the temporary
  // root.
  const auto save = [&](const std::string& data, std::vector<std::string> exts, const std::string& chosen) {
    dialogs.answer = (user.root / chosen).string();
    return run("save_doc", {{"data", data}, {"defaultName", "第1页.png"}, {"filterName", "PNG 图片"}, {"exts", exts}});
  };
  const struct {
    std::string data;
    std::string chosen;
    std::string bytes;
  } cases[] = {
      {"AAEC", "a.bin", std::string("\x00\x01\x02", 3)},
      {"AA", "b.bin", std::string("\x00", 1)},
      {"A", "c.bin", ""},
      {"AA==\n", "d.bin", std::string("\x00", 1)},
  };
  // A lone letter carries 6 bits, less than a byte, so "A" still saves, as an empty file.
  for (const auto& c : cases) {
    const auto o = save(c.data, {"bin"}, c.chosen);
    EXPECT_EQ(o.value, (user.root / c.chosen).string());
    EXPECT_EQ(read_text(user.root / c.chosen), c.bytes) << c.data;
  }
  ASSERT_TRUE(dialogs.last_save);
  EXPECT_EQ(dialogs.last_save->title, "保存文件");
  EXPECT_EQ(dialogs.last_save->default_name, "第1页.png");
  ASSERT_EQ(dialogs.last_save->filters.size(), 1u);
  EXPECT_EQ(dialogs.last_save->filters[0].name, "PNG 图片");

  EXPECT_EQ(save("AAEC", {"png"}, "page").value, (user.root / "page.png").string()) << "typed without extension";
  EXPECT_TRUE(fs::exists(user.root / "page.png"));
  EXPECT_FALSE(dialogs.last_confirm) << "a new file needs no question";
  // The dialog saw the name page, not page.png, so the command has to ask before it replaces the
  // file. A refusal answers null, as a cancel does, and the old bytes stay.
  write_text(user.root / "page.png", "old");
  dialogs.replace = false;
  EXPECT_EQ(save("AAEC", {"png"}, "page").value, nullptr) << "the file that the extension names exists: kept";
  EXPECT_EQ(dialogs.last_confirm, (user.root / "page.png").string());
  EXPECT_EQ(read_text(user.root / "page.png"), "old");
  dialogs.replace = true;
  EXPECT_EQ(save("AAEC", {"png"}, "page").value, (user.root / "page.png").string());
  EXPECT_EQ(read_text(user.root / "page.png"), std::string("\x00\x01\x02", 3));
  // Without this the path recorded by the earlier question would still be set, and the check below
  // could not tell whether a new one was asked.
  dialogs.last_confirm.reset();
  save("AAEC", {"png"}, "page.png");
  EXPECT_FALSE(dialogs.last_confirm) << "a name typed whole was asked about by the dialog itself";
  // The extension is compared without regard to case: page.v2.PNG does not become page.v2.PNG.png.
  EXPECT_EQ(save("AAEC", {"png"}, "page.v2.PNG").value, (user.root / "page.v2.PNG").string());
  // With no extensions there is nothing to append, so the file is called plain.
  save("AAEC", {}, "plain");
  EXPECT_TRUE(fs::exists(user.root / "plain"));
  EXPECT_TRUE(dialogs.last_save->filters.empty()) << "no filter: the dialog offers its own All Files";

  write_text(user.root / "keep.bin", "old");
  dialogs.answer.reset();
  EXPECT_EQ(run("save_doc", {{"data", "AAEC"}, {"defaultName", "keep.bin"}, {"filterName", "x"}, {"exts", {"bin"}}}).value,
            nullptr);
  EXPECT_EQ(read_text(user.root / "keep.bin"), "old") << "a cancelled save writes nothing";

  // Missing parent folders give an error outcome, distinct from the null of a cancelled save.
  const auto failed = save("AAEC", {"bin"}, "no/such/folder/x.bin");
  EXPECT_EQ(failed.kind, CommandOutcome::Kind::Error);
  EXPECT_EQ(failed.error, "写入文件失败：文件不存在");
}

TEST_F(CommandsTest, AssociationCommandsReportAndSwitch) {
  EXPECT_EQ(value("assoc_status"), "");
  EXPECT_EQ(value("assoc_set", {{"enable", true}}), "已关联 .ofd 文件");
  EXPECT_EQ(value("assoc_status"), "ofd");
  EXPECT_EQ(value("assoc_set", {{"enable", false}}), "已取消 .ofd 关联");
  EXPECT_EQ(value("assoc_status"), "");
  // With HOME and the XDG variables gone there is no user data folder to derive, so switching on
  // has to fail with this text.
  user.env.vars.clear();
  EXPECT_EQ(error("assoc_set", {{"enable", true}}), "无法定位用户数据目录");
}

}  // namespace
}  // namespace lumvo
