// `lumvo --convert`: reading its options, planning where outputs go, the names the page may
// write, the line per file and the exit status, and the commands the page uses.
#include <gtest/gtest.h>

#include <sstream>

#include "command_line.h"
#include "commands.h"
#include "convert.h"
#include "fakes.h"

namespace lumvo {
namespace {

using namespace lumvo::testing;
using nlohmann::json;
using Mode = CommandLine::Mode;

// Follows a conversion from its options to its exit status. parse_command_line reads the options,
// plan_conversion turns a ConvertRequest into one target per input or an error text, and
// ConvertRun holds the targets while output names are asked for and results are reported. The last
// test takes the same path through the commands, with the run handed to one Commands and not to
// the other. A report closes its file, so saving must come before reporting.
TEST(ConvertCommandLine, ReadsTheOptionsAndRefusesWhatCannotBeRun) {
  // Options and inputs may alternate: a.ofd stands before --out and b.pdf after its value, and
  // both are collected in order.
  auto c = parse_command_line({"lumvo", "--convert", "--to", "png", "--dpi", "300", "a.ofd", "--out", "pics", "b.pdf"});
  ASSERT_EQ(c.mode, Mode::Convert) << c.text;
  EXPECT_EQ(c.convert.to, "png");
  EXPECT_EQ(c.convert.dpi, 300);
  EXPECT_EQ(c.convert.out, "pics");
  EXPECT_EQ(c.convert.inputs, (std::vector<std::string>{"a.ofd", "b.pdf"}));

  const struct {
    std::vector<std::string> argv;
    const char* error;
  } refused[] = {
      {{"lumvo", "--convert", "a.ofd"}, "转换失败：--convert 需要 --to pdf 或 --to png"},
      {{"lumvo", "--convert", "--to", "pdf"}, "转换失败：--convert 需要至少一个输入文件"},
      {{"lumvo", "--convert", "--to", "pdf", "--fast", "a.ofd"}, "转换失败：不认识的选项 --fast"},
  };
  for (const auto& r : refused) {
    c = parse_command_line(r.argv);
    EXPECT_EQ(c.mode, Mode::Error) << r.error;
    EXPECT_EQ(c.text, r.error);
  }
  c = parse_command_line({"lumvo", "--convert", "--to", "pdf", "--dpi", "many", "a.ofd"});
  EXPECT_EQ(c.mode, Mode::Error);
  // Just the start is compared, which leaves the detail after it free.
  EXPECT_EQ(c.text.rfind("转换失败：--convert 的参数有误", 0), 0u) << c.text;
  c = parse_command_line({"lumvo", "--convert", "--to", "png", "--dpi", "0", "a.ofd"});
  EXPECT_TRUE(c.convert.dpi_given) << "a named --dpi 0 is checked, not taken as the default";
  EXPECT_NE(parse_command_line({"lumvo", "--help"}).text.find("--convert --to pdf|png"), std::string::npos);
}

TEST(ConvertPlan, OutputsGoBesideTheInputOrIntoTheNamedFolderOrFile) {
  TempDir dir;
  // The plan is a variant of targets or error text. std::get throws when it holds the other one,
  // so an unexpected result fails the test. Relative paths are resolved against the temporary
  // folder.
  const auto plan = [&](ConvertRequest r) { return plan_conversion(r, dir.path()); };
  auto beside = std::get<std::vector<ConvertTarget>>(plan({"pdf", 0, "", {"in/报告.OFD", "/abs/x.pdf"}}));
  EXPECT_EQ(beside[0].folder, dir / "in");
  // The extension is replaced whatever its case: 报告.OFD gives 报告.pdf.
  EXPECT_EQ(beside[0].pdf_name, "报告.pdf");
  EXPECT_EQ(beside[1].folder, "/abs");
  EXPECT_EQ(beside[1].path, "/abs/x.pdf");

  auto into = std::get<std::vector<ConvertTarget>>(plan({"png", 150, "out/pages", {"a.ofd"}}));
  EXPECT_EQ(into[0].folder, dir / "out/pages");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "out/pages"));  // made for the outputs
  EXPECT_EQ(into[0].base, "a");

  // The .PDF ending, in either case, makes --out name a file; out/pages above, without it, names a
  // folder.
  const ConvertRequest to_file{"pdf", 0, "done/合同.PDF", {"c.ofd"}};
  auto file = std::get<std::vector<ConvertTarget>>(plan(to_file));
  EXPECT_EQ(file[0].folder, dir / "done");
  EXPECT_EQ(file[0].pdf_name, "合同.PDF");
  std::ostringstream out;
  const ConvertRun run(to_file, file, out);
  EXPECT_EQ(run.output_path(0, "c.pdf"), dir / "done/合同.PDF") << "the page's name for the input lands under --out's name";
  // The name has to be the one derived from the input; asking by the --out name is refused.
  EXPECT_EQ(run.output_path(0, "合同.PDF"), std::nullopt);

  // An ordinary file at this path makes creating a folder there fail, which the last row needs.
  write_text(dir / "blocker", "a file where a folder should be");
  // A dpi of 0 passes in the plans above, but with the fifth field set it is refused like 5, being
  // outside 18 to 1200. x/a.ofd and x/./a.ofd collide because both come down to x/a once the path
  // is normalised.
  const struct {
    ConvertRequest request;
    std::string error;
  } refused[] = {
      {{"jpg", 0, "", {"a.ofd"}}, "--to 只能是 pdf 或 png"},
      {{"pdf", 5, "", {"a.ofd"}}, "--dpi 应在 18 到 1200 之间"},
      {{"png", 0, "", {"a.ofd"}, true}, "--dpi 应在 18 到 1200 之间"},
      {{"pdf", 0, "", {"x/a.ofd", "x/./a.ofd"}}, "“x/a.ofd”和“x/./a.ofd”的输出同名（" + (dir / "x/a").string() + "），请分开转换"},
      {{"pdf", 0, "one.pdf", {"a.ofd", "b.ofd"}}, "--out 指向一个 PDF 文件时只能转换一个输入文件"},
      {{"png", 0, "p.png", {"a.ofd"}}, "--to png 时 --out 应为文件夹（每页一个 PNG 文件）"},
      {{"png", 0, "blocker", {"a.ofd"}}, "无法创建输出文件夹 " + (dir / "blocker").string()},
  };
  for (const auto& r : refused) EXPECT_EQ(std::get<std::string>(plan(r.request)), r.error);
}

TEST(ConvertRun, ThePageMayWriteOnlyThePlannedNames_OneLinePerFile_NonZeroWhenOneFails) {
  TempDir dir;
  std::ostringstream out;
  const ConvertRequest png{"png", 0, "", {"a.ofd", "b.ofd"}};
  ConvertRun run(png, std::get<std::vector<ConvertTarget>>(plan_conversion(png, dir.path())), out);
  EXPECT_EQ(run.job()["files"][0], json({{"input", (dir / "a.ofd").string()}, {"base", "a"}}));
  EXPECT_EQ(run.output_path(0, "a-第12页.png"), dir / "a-第12页.png");
  // Refused are page 0, a letter for the number, another input's base, a path before or after the
  // name, and a PDF name in a PNG run.
  for (const char* name : {"a-第0页.png", "a-第x页.png", "b-第1页.png", "a-第1页.png/../../x", "../a-第1页.png", "a.pdf"})
    EXPECT_EQ(run.output_path(0, name), std::nullopt) << name;
  // There are two inputs, so the valid indexes are 0 and 1.
  EXPECT_EQ(run.output_path(2, "a-第1页.png"), std::nullopt);

  EXPECT_TRUE(run.report(0, true, "", 3));
  EXPECT_FALSE(run.report(0, false, "again", 0));                    // once per file
  EXPECT_EQ(run.output_path(0, "a-第1页.png"), std::nullopt);        // finished: nothing more to write
  EXPECT_EQ(run.exit_status(), 1);                                    // b has no result yet
  // This gives b its failure; a already has a result, so it gets no second line.
  run.fail_unreported("页面进程意外结束");
  EXPECT_TRUE(run.all_reported());
  // One failed file is enough for status 1, although a succeeded.
  EXPECT_EQ(run.exit_status(), 1);
  // The 3 reported pages become a range from the first page name to the last.
  EXPECT_EQ(out.str(), "已转换：a.ofd → " + (dir / "a-第1页.png").string() + " … a-第3页.png（3 页）\n" +
                           "转换失败：b.ofd（页面进程意外结束）\n");
}

TEST(ConvertRun, TheCommandsWriteThePlannedFileAndAreRefusedOutsideAConversion) {
  UserFolders user;
  FakeDialogs dialogs;
  InlineTasks tasks;
  PendingFiles pending;
  TempDir dir;
  std::ostringstream out;
  const ConvertRequest pdf{"pdf", 0, "", {"发票.ofd"}};
  ConvertRun run(pdf, std::get<std::vector<ConvertTarget>>(plan_conversion(pdf, dir.path())), out);
  bool done = false;
  // Both share one set of fakes; converting also gets the run and the callback that convert_done
  // triggers.
  Commands viewer({user.env, dialogs, tasks, pending, {"lumvo"}, {}});
  Commands converting({user.env, dialogs, tasks, pending, {"lumvo"}, {}, nullptr, &run, [&] { done = true; }});
  // The outcome is read right after dispatch, which works because InlineTasks finishes the work
  // inside the call.
  const auto call = [](Commands& c, const std::string& name, json args) {
    std::optional<CommandOutcome> o;
    c.dispatch(name, std::move(args), [&](CommandOutcome r) { o = std::move(r); });
    return o.value_or(CommandOutcome::failure("no reply"));
  };
  EXPECT_EQ(call(viewer, "convert_job", json::object()).value, nullptr);
  EXPECT_EQ(call(viewer, "convert_save_begin", {{"index", "0"}, {"name", "发票.pdf"}}).error, "当前没有进行中的转换");
  EXPECT_EQ(call(converting, "convert_job", json::object()).value["to"], "pdf");
  EXPECT_EQ(call(converting, "convert_save_begin", {{"index", "0"}, {"name", "../发票.pdf"}}).error, "转换输出名称无效：../发票.pdf");
  const auto begun = call(converting, "convert_save_begin", {{"index", "0"}, {"name", "发票.pdf"}});
  ASSERT_EQ(begun.kind, CommandOutcome::Kind::Value) << begun.error;
  // The id from convert_save_begin ties the write and the commit together, and the commit answers
  // with the final path.
  call(converting, "save_write", {{"id", begun.value["id"]}, {"data", "JVBERi0="}});
  EXPECT_EQ(call(converting, "save_commit", {{"id", begun.value["id"]}}).value, (dir / "发票.pdf").string());
  EXPECT_EQ(read_text(dir / "发票.pdf"), "%PDF-");
  EXPECT_EQ(call(converting, "convert_report", {{"index", "0"}, {"ok", true}, {"message", ""}, {"pages", "1"}}).value, nullptr);
  // The same index a second time is refused, since file 0 already has its result.
  EXPECT_EQ(call(converting, "convert_report", {{"index", "0"}, {"ok", true}, {"message", ""}, {"pages", "1"}}).error, "转换结果无效");
  call(converting, "convert_done", json::object());
  EXPECT_TRUE(done);
  // The single input succeeded, and the refused second report does not change the status.
  EXPECT_EQ(run.exit_status(), 0);
}

}  // namespace
}  // namespace lumvo
