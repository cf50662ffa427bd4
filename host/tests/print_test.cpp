// Printing: where pages go on paper, and the page's print commands over a fake printer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "fakes.h"
#include "print_layout.h"

namespace lumvo {
namespace {

using nlohmann::json;

// Checks page placement as plain arithmetic in millimetres, then runs the print commands through
// Commands::dispatch with a fake printer and a temporary folder. A job goes through print_begin,
// one print_page per page and print_run; the name that print_begin returns is also the job's
// folder under TMPDIR. FakePrinter stores the request and its completion callback, so each test
// decides when and how printing ends. Until that callback runs, print_run has no answer and the
// page files stay.
TEST(PrintLayout, OnePagePerSheetAtThePagesOwnSize) {
  // A size of zero or NaN falls back to A4, 210 × 297, so the page still gets a sheet and the
  // later pages keep their numbers.
  const auto sheets = lay_out({{210, 297}, {297, 210}, {210, 140}, {0, 100}, {NAN, 5}}, false);
  ASSERT_EQ(sheets.size(), 5u);
  const std::vector<std::pair<double, double>> sizes{{210, 297}, {297, 210}, {210, 140}, {210, 297}, {210, 297}};
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    EXPECT_EQ(std::make_pair(sheets[i].w, sheets[i].h), sizes[i]) << "sheet " << i;
    ASSERT_EQ(sheets[i].placements.size(), 1u);
    const auto& at = sheets[i].placements[0];
    EXPECT_EQ(at.page, static_cast<int>(i));
    EXPECT_EQ(std::make_tuple(at.x, at.y, at.w, at.h), std::make_tuple(0.0, 0.0, sheets[i].w, sheets[i].h));
    EXPECT_FALSE(sheets[i].cut_y);
  }
}

TEST(PrintLayout, TwoPagesOnAnA4SheetWithACutLine) {
  // Three invoices of 210 × 140 mm: two sheets, the second with one page.
  const auto sheets = lay_out({{210, 140}, {210, 140}, {210, 140}}, true);
  ASSERT_EQ(sheets.size(), 2u);
  for (const auto& sheet : sheets) {
    EXPECT_EQ(std::make_pair(sheet.w, sheet.h), std::make_pair(kA4Width, kA4Height));
    // Set on the second sheet as well, although its lower half is empty.
    EXPECT_EQ(sheet.cut_y, kA4Height / 2);
  }
  ASSERT_EQ(sheets[0].placements.size(), 2u);
  ASSERT_EQ(sheets[1].placements.size(), 1u);
  const auto& top = sheets[0].placements[0];
  const auto& bottom = sheets[0].placements[1];
  // Each page is centred in its half of 148.5 mm: (148.5 - 140) / 2 = 4.25 from the top, and 148.5
  // + 4.25 = 152.75 for the lower one.
  EXPECT_EQ(std::make_tuple(top.page, top.x, top.y, top.w, top.h), std::make_tuple(0, 0.0, 4.25, 210.0, 140.0));
  EXPECT_EQ(std::make_tuple(bottom.page, bottom.x, bottom.y, bottom.w, bottom.h), std::make_tuple(1, 0.0, 152.75, 210.0, 140.0));
  EXPECT_EQ(sheets[1].placements[0].page, 2);
}

TEST(PrintLayout, APageLargerThanHalfASheetIsMadeSmallerNeverCut) {
  const auto sheets = lay_out({{210, 297}, {100, 50}}, true);
  ASSERT_EQ(sheets.size(), 1u);
  const auto& big = sheets[0].placements[0];
  // Halving 297 to 148.5 halves the width to 105 as well, which leaves 52.5 mm on either side.
  EXPECT_NEAR(big.h, kA4Height / 2, 1e-9);
  EXPECT_NEAR(big.w / big.h, 210.0 / 297.0, 1e-9) << "the shape is kept";
  EXPECT_NEAR(big.x, (kA4Width - big.w) / 2, 1e-9);
  const auto& small = sheets[0].placements[1];
  // A small page is centred but not enlarged: (210 - 100) / 2 = 55 across, and (148.5 - 50) / 2 =
  // 49.25 below the middle of the sheet.
  EXPECT_EQ(std::make_tuple(small.x, small.y, small.w, small.h), std::make_tuple(55.0, 148.5 + 49.25, 100.0, 50.0));
}

TEST(PrintLayout, WhichPagesFitHalfAnA4Sheet) {
  // A page of 148 × 210 would fit only if turned, so pages are judged as they lie.
  const struct { PageSizeMm page; bool fits; } cases[] = {
      {{210, 140}, true},  {{210, 148.5}, true}, {{210.3, 148.9}, true},  // rounded pixel sizes still fit
      {{148, 210}, false}, {{297, 210}, false},  {{210, 297}, false},
      {{0, 10}, false},    {{-5, 10}, false},    {{NAN, 10}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(fits_half_a4(c.page), c.fits) << c.page.w << " × " << c.page.h;
  EXPECT_EQ(sheet_of_page(5, false), 5);
  // Pages and sheets count from 0: with two to a sheet, pages 4 and 5 share sheet 2.
  EXPECT_EQ(sheet_of_page(5, true), 2);
}

// Records a print without finishing it: `done` is stored, and the test calls it through `pending`
// to play the printer's part.
class FakePrinter : public Printer {
 public:
  std::vector<PrintRequest> requests;
  std::vector<bool> files_there;
  // Holds the latest callback only, so a test must run it before the next print or that print is
  // never answered.
  PrintDone pending;
  void print(PrintRequest request, PrintDone done) override {
    bool all = true;
    // Looked up during the call and before the request is moved from, because the folder is
    // deleted once the job ends.
    for (const auto& f : request.images) all = all && std::filesystem::is_regular_file(f);
    files_there.push_back(all);
    requests.push_back(std::move(request));
    pending = std::move(done);
  }
};

// Too short to be a complete image; print_page accepts it, so these tests need no real picture.
constexpr const char* kPng = "iVBORw0KGgpURVNU";  // the PNG signature and "TEST"

// `commands` is declared last and so destroyed first, while the printer its context points at
// still exists. A new member that Commands uses belongs above it.
struct PrintCommandsTest : ::testing::Test {
  testing::UserFolders user;
  testing::FakeDialogs dialogs;
  testing::InlineTasks tasks;
  PendingFiles pending;
  FakePrinter printer;
  std::unique_ptr<Commands> commands;

  void SetUp() override {
    std::filesystem::create_directories(user.root / "tmp");
    // Set in the test's own environment, so job folders land under the test's root and not in the
    // real temporary folder.
    user.env.vars["TMPDIR"] = (user.root / "tmp").string();
    CommandContext context{user.env, dialogs, tasks, pending, {"lumvo"}, nullptr};
    context.printer = &printer;
    commands = std::make_unique<Commands>(std::move(context));
  }
  CommandOutcome call(const std::string& name, json args) {
    // Starts as a failure, so a command that does not call back shows up as "no answer". The
    // callback writes to this local, so `call` suits only commands that answer before dispatch
    // returns; a print that reaches the printer must use dispatch with a longer-lived variable.
    CommandOutcome got = CommandOutcome::failure("no answer");
    commands->dispatch(name, std::move(args), [&](CommandOutcome o) { got = std::move(o); });
    return got;
  }
  std::string begin() { return call("print_begin", json::object()).value.get<std::string>(); }
  // The sizes are json and not numbers, so tests can also send strings and null.
  CommandOutcome page(const std::string& job, json w = 210, json h = 140, const char* data = kPng) {
    return call("print_page", {{"job", job}, {"data", data}, {"widthMm", w}, {"heightMm", h}});
  }
  std::filesystem::path folder(const std::string& job) const { return user.root / "tmp" / job; }
};

TEST_F(PrintCommandsTest, PagesGoToAPrivateFolderThatGoesWhenThePrinterIsDone) {
  const auto job = begin();
  struct stat info {};
  ASSERT_EQ(::stat(folder(job).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // The answer is the number of pages so far, counted from 1; padded to six digits, the same
  // number names the file.
  EXPECT_EQ(page(job).value, 1);
  EXPECT_EQ(page(job, 297, 210).value, 2);
  EXPECT_EQ(page(job).value, 3);
  EXPECT_EQ(testing::files_under(folder(job)), (std::vector<std::string>{"page-000001.png", "page-000002.png", "page-000003.png"}));

  CommandOutcome answer = CommandOutcome::failure("no answer");
  commands->dispatch("print_run", {{"job", job}, {"title", "发票"}, {"twoUp", true}, {"current", 2}},
                     [&](CommandOutcome o) { answer = std::move(o); });
  ASSERT_EQ(printer.requests.size(), 1u);
  EXPECT_TRUE(printer.files_there[0]);
  const auto& request = printer.requests[0];
  EXPECT_EQ(request.title, "发票");
  EXPECT_EQ(request.images.size(), 3u);
  EXPECT_EQ(request.sheets.size(), 2u);
  // Page 2, counted from 0, is the third page; with two to a sheet it lies on sheet 2 / 2 = 1.
  EXPECT_EQ(request.current_sheet, 1);
  EXPECT_EQ(answer.error, "no answer") << "the answer waits for the dialog";
  EXPECT_TRUE(std::filesystem::exists(folder(job))) << "the pages stay while the printer draws them";

  // Finishing the print answers the command and removes the folder, after which the job's name is
  // no longer accepted.
  printer.pending({PrintOutcome::Printed, {}});
  EXPECT_EQ(answer.value, "printed");
  EXPECT_FALSE(std::filesystem::exists(folder(job)));
  EXPECT_EQ(page(job).error, "打印任务已结束或不存在");
}

TEST(PrintCommandsInPieces, PagesSentBeforeTheEarlierOnesAreWrittenKeepTheirPlaces) {
  testing::UserFolders user;
  testing::FakeDialogs dialogs;
  // Page writes wait until run_reversed_on_threads, so the order of pages cannot come from the
  // order in which writes finish.
  testing::HeldTasks tasks;
  PendingFiles pending;
  FakePrinter printer;
  std::filesystem::create_directories(user.root / "tmp");
  user.env.vars["TMPDIR"] = (user.root / "tmp").string();
  CommandContext context{user.env, dialogs, tasks, pending, {"lumvo"}, nullptr};
  context.printer = &printer;
  Commands commands(std::move(context));
  std::vector<CommandOutcome> answers;
  const auto send = [&](const std::string& name, json args) {
    commands.dispatch(name, std::move(args), [&](CommandOutcome o) { answers.push_back(std::move(o)); });
  };
  send("print_begin", json::object());
  // Read before any held task has run, so print_begin must answer without one.
  const std::string job = answers.at(0).value;
  send("print_page", {{"job", job}, {"data", "iVBORw0KGgpPTkUh"}, {"widthMm", 210}, {"heightMm", 140}});
  send("print_page", {{"job", job}, {"data", "iVBORw0KGgpUV08h"}, {"widthMm", 297}, {"heightMm", 210}});
  send("print_run", {{"job", job}, {"title", "t"}, {"twoUp", false}});
  // Index 1, because the two pages have not answered yet: the refused run is the second answer
  // after print_begin. The refusal leaves the job open, and the same run succeeds once the pages
  // are written.
  EXPECT_EQ(answers.at(1).error, "打印页面尚未全部准备好") << "the dialog waits for every page";
  tasks.run_reversed_on_threads();
  send("print_run", {{"job", job}, {"title", "t"}, {"twoUp", false}});
  ASSERT_EQ(printer.requests.size(), 1u);
  const auto& images = printer.requests[0].images;
  ASSERT_EQ(images.size(), 2u);
  // The first 8 bytes are the PNG signature; the text after it tells the pages apart.
  EXPECT_EQ(testing::read_text(images[0]).substr(8), "ONE!");
  EXPECT_EQ(testing::read_text(images[1]).substr(8), "TWO!");
  // The second sheet has the second page's width, so sizes stay paired with their images.
  EXPECT_EQ(printer.requests[0].sheets[1].w, 297);
}

TEST_F(PrintCommandsTest, PrintingToAFileProposesAPdfBesideTheDocument) {
  std::filesystem::create_directories(user.root / "文档");
  const auto proposed = [&](const json& document) {
    const auto job = begin();
    page(job);
    json args = {{"job", job}, {"title", "报告"}, {"twoUp", false}};
    // Null stands for leaving the field out altogether, so the last case below tests a missing
    // document and not a JSON null.
    if (!document.is_null()) args["document"] = document;
    commands->dispatch("print_run", args, [](CommandOutcome) {});
    // Ends this job before the next one begins; the request remains in `requests` to be read
    // afterwards.
    printer.pending({PrintOutcome::Cancelled, {}});
    const auto& file = printer.requests.back().output_file;
    return file ? file->string() : std::string("none");
  };
  EXPECT_EQ(proposed((user.root / "文档" / "报告.ofd").string()), (user.root / "文档" / "报告.pdf").string());
  // The document's folder does not exist, so no file is proposed; an empty path and a missing one
  // give the same result.
  EXPECT_EQ(proposed((user.root / "gone" / "报告.ofd").string()), "none");
  EXPECT_EQ(proposed(""), "none");
  EXPECT_EQ(proposed(nullptr), "none");
}

TEST_F(PrintCommandsTest, CancelledOrFailedPrintsAnswerAndCleanUp) {
  // Runs a one-page job to the printer's `result`; the answer, and whether the folder is gone.
  const auto finish = [&](PrintResult result) {
    const auto job = begin();
    page(job);
    CommandOutcome answer = CommandOutcome::failure("no answer");
    commands->dispatch("print_run", {{"job", job}, {"title", "x"}, {"twoUp", false}}, [&](CommandOutcome o) { answer = std::move(o); });
    // Runs the stored callback at once, so both the answer and the folder's state are settled
    // before the pair is built.
    printer.pending(std::move(result));
    return std::make_pair(answer, std::filesystem::exists(folder(job)));
  };
  const auto [cancelled, cancelled_kept] = finish({PrintOutcome::Cancelled, "ignored"});
  // A cancelled print is an ordinary value and not an error, and the printer's text is dropped.
  EXPECT_EQ(cancelled.value, "cancelled");
  EXPECT_FALSE(cancelled_kept);
  const auto [failed, failed_kept] = finish({PrintOutcome::Failed, "no printer"});
  EXPECT_EQ(failed.error, "打印失败：no printer");
  EXPECT_FALSE(failed_kept);
}

TEST_F(PrintCommandsTest, BadPagesAreRefusedAndNothingIsKept) {
  const auto job = begin();
  const struct { json w, h; const char* data; std::string error; } cases[] = {
      {210, 140, "R0lGODlhLW5vdC1wbmc=", "打印页面的数据不是 PNG 图像"},
      {0, 140, kPng, "打印页面的尺寸无效"},
      {210, -1, kPng, "打印页面的尺寸无效"},
      {"210", 140, kPng, "打印页面的尺寸无效"},
      {nullptr, 140, kPng, "打印页面的尺寸无效"},
      {200000, 140, kPng, "打印页面的尺寸无效"},
  };
  for (const auto& c : cases) EXPECT_EQ(page(job, c.w, c.h, c.data).error, c.error) << c.w.dump() << " × " << c.h.dump();
  // A refused page leaves no file and does not count, so the run below finds nothing to print.
  EXPECT_TRUE(testing::files_under(folder(job)).empty());
  EXPECT_EQ(call("print_run", {{"job", job}, {"title", "x"}, {"twoUp", false}}).error, "没有可打印的页面");
  EXPECT_EQ(page("lumvo-print-other").error, "打印任务已结束或不存在");
  EXPECT_TRUE(printer.requests.empty());
}

TEST_F(PrintCommandsTest, ANewJobOrACancelDropsThePreparedPages) {
  const auto first = begin();
  page(first);
  // Beginning a job discards the one before it, even though that one was neither printed nor
  // cancelled.
  const auto second = begin();
  EXPECT_NE(first, second);
  EXPECT_FALSE(std::filesystem::exists(folder(first)));
  page(second);
  EXPECT_EQ(call("print_cancel", {{"job", second}}).kind, CommandOutcome::Kind::Value);
  EXPECT_FALSE(std::filesystem::exists(folder(second)));
}

TEST_F(PrintCommandsTest, FoldersOfAnEndedProcessAreRemovedOthersKept) {
  const auto tmp = user.root / "tmp";
  // A process id above the kernel's largest never runs; this process runs.
  const std::string ended = "lumvo-print-4999999-abcdef", alive = "lumvo-print-" + std::to_string(::getpid()) + "-ghijkl";
  // The last two names lack either a numeric process id or the job prefix, so they must not be
  // taken for leftovers.
  for (const auto& name : {ended, alive, std::string("lumvo-print-x-123456"), std::string("other-4999999-x")})
    testing::write_text(tmp / name / "page-000001.png", "x");
  // The clean-up happens inside print_begin. The folder with this process's id stays, although it
  // is not the new job's.
  begin();
  EXPECT_FALSE(std::filesystem::exists(tmp / ended));
  for (const auto& kept : {alive, std::string("lumvo-print-x-123456"), std::string("other-4999999-x")})
    EXPECT_TRUE(std::filesystem::exists(tmp / kept)) << kept;
}

TEST(PrintCommandsWithoutPrinter, SayThatPrintingIsUnavailable) {
  testing::UserFolders user;
  user.env.vars["TMPDIR"] = user.root.path().string();
  testing::FakeDialogs dialogs;
  testing::InlineTasks tasks;
  PendingFiles pending;
  // No printer is set in this context. Beginning a job still works, and the refusal comes with
  // print_run.
  Commands commands({user.env, dialogs, tasks, pending, {"lumvo"}, nullptr});
  std::string job, error;
  commands.dispatch("print_begin", json::object(), [&](CommandOutcome o) { job = o.value.get<std::string>(); });
  commands.dispatch("print_page", {{"job", job}, {"data", kPng}, {"widthMm", 10}, {"heightMm", 10}}, [](CommandOutcome) {});
  commands.dispatch("print_run", {{"job", job}, {"title", "x"}, {"twoUp", false}}, [&](CommandOutcome o) { error = o.error; });
  EXPECT_EQ(error, "此版本不能打印");
}

}  // namespace
}  // namespace lumvo
