// The page's print commands (see print_commands.h).
#include "print_commands.h"

#include <algorithm>
#include <cmath>

#include "base64.h"
#include "document_folder.h"
#include "file_io.h"

namespace lumvo {

using nlohmann::json;

namespace {

constexpr double kLargestSideMm = 100000.0;
constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Only Printed and Cancelled reach this: run answers Failed itself, with the printer's error text.
const char* outcome_text(PrintOutcome outcome) {
  return outcome == PrintOutcome::Printed ? "printed" : "cancelled";
}

}  // namespace

// A missing argument arrives here as JSON null, which is not a number, so it is refused like a
// zero or oversized side.
std::optional<double> page_side_mm(const json& value) {
  if (!value.is_number()) return std::nullopt;
  const double mm = value.get<double>();
  if (!std::isfinite(mm) || mm <= 0 || mm > kLargestSideMm) return std::nullopt;
  return mm;
}

// The earlier job is let go first, so it is gone even when no new folder can be made.
void PrintCommands::begin(const json&, CommandReply reply) {
  job_.reset();
  std::string error;
  const auto temp_root = print_temp_root(env_.get("TMPDIR"));
  remove_abandoned_print_folders(temp_root);
  std::shared_ptr<PrintJob> job = PrintJob::create(temp_root, error);
  if (!job) return reply(CommandOutcome::failure(error));
  job_ = job;
  reply(CommandOutcome::of(job_->id()));
}

// On nullptr the reply has already been used, so callers must return without answering again.
std::shared_ptr<PrintJob> PrintCommands::job_named(const json& args, const CommandReply& reply) const {
  if (!job_ || job_->id() != args["job"].get<std::string>()) {
    reply(CommandOutcome::failure("打印任务已结束或不存在"));
    return nullptr;
  }
  return job_;
}

void PrintCommands::add_page(json& args, CommandReply reply) {
  const auto w = page_side_mm(args.value("widthMm", json()));
  const auto h = page_side_mm(args.value("heightMm", json()));
  if (!w || !h) return reply(CommandOutcome::failure("打印页面的尺寸无效"));
  auto job = job_named(args, reply);
  if (!job) return;
  // The text is moved out of `args`, which is why add_page takes it non-const. Worker and
  // continuation share it and `error` through pointers.
  auto data = std::make_shared<std::string>(std::move(args["data"].get_ref<std::string&>()));
  auto error = std::make_shared<std::string>();
  // The page's place is taken now, in the order the pages come, however their writes end.
  const std::size_t page = job->reserve_page({*w, *h});
  // The path is worked out before the work is handed over, so the worker never touches the job's
  // page list; only the continuation on the UI thread changes it.
  const auto file = job->page_file(page);
  tasks_.run_blocking(
      [data, file, error] {
        const std::string bytes = decode_base64_tolerant(*data);
        data->clear();
        // Data shorter than the signature, even empty, compares unequal and is refused too.
        if (bytes.compare(0, kPngSignature.size(), kPngSignature) != 0) *error = "打印页面的数据不是 PNG 图像";
        else if (auto err = write_file_atomic(file, bytes)) *error = "无法写入打印临时文件：" + *err;
      },
      [this, job, page, error, reply] {
        if (!error->empty()) {
          job->page_dropped(page);
          return reply(CommandOutcome::failure(*error));
        }
        // While the page was being written, a cancel or a new print_begin may have replaced the
        // open job.
        if (job != job_) return reply(CommandOutcome::failure("打印任务已结束或不存在"));
        job->page_written(page);
        reply(CommandOutcome::of(job->page_count()));
      });
}

void PrintCommands::run(const json& args, CommandReply reply) {
  auto job = job_named(args, reply);
  if (!job) return;
  // This refusal and the two below leave the job open, so the page can still add to it or cancel
  // it.
  if (!job->complete()) return reply(CommandOutcome::failure("打印页面尚未全部准备好"));
  if (job->page_count() == 0) return reply(CommandOutcome::failure("没有可打印的页面"));
  if (!printer_) return reply(CommandOutcome::failure("此版本不能打印"));
  job_.reset();  // the job is the printer's now; the next print_begin starts afresh
  const bool two_up = args["twoUp"].get<bool>();
  const int current = args.value("current", 0);
  // A negative `current` counts as page 0. With two pages to a sheet, page 5 gives 5 / 2 = sheet
  // 2, which holds pages 4 and 5.
  PrintRequest request{args["title"].get<std::string>(), job->page_files(), lay_out(job->sizes(), two_up),
                       sheet_of_page(std::max(current, 0), two_up), pdf_beside(optional_text(args, "document"))};
  // The callback's copy of `job` keeps the folder on disk while the printer reads the files.
  printer_->print(std::move(request), [job, reply](PrintResult result) mutable {
    job.reset();  // the prepared pages go as soon as the printer is done with them
    if (result.outcome == PrintOutcome::Failed) return reply(CommandOutcome::failure("打印失败：" + result.error));
    reply(CommandOutcome::of(outcome_text(result.outcome)));
  });
}

void PrintCommands::cancel(const json& args, CommandReply reply) {
  // An id that is not the open job's changes nothing and still succeeds, so a late cancel cannot
  // drop a newer job.
  if (job_ && job_->id() == args["job"].get<std::string>()) job_.reset();
  reply(CommandOutcome::of(nullptr));
}

}  // namespace lumvo
