// The page's print commands: print_begin opens a job, print_page adds one prepared page
// (a PNG, Base64) with its size in millimetres, print_run shows the print dialog for the
// job's pages (printing to a file proposes a PDF beside the optional `document`, the path of
// the document printed), print_cancel drops the job. One job is prepared at a time; a new
// print_begin drops the one before. Pages are decoded and written off the UI thread.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>

#include "command_table.h"
#include "platform/environment.h"
#include "platform/printer.h"
#include "platform/task_runner.h"
#include "print_job.h"

namespace lumvo {

class PrintCommands {
 public:
  PrintCommands(Environment& env, TaskRunner& tasks, Printer* printer) : env_(env), tasks_(tasks), printer_(printer) {}

  void begin(const nlohmann::json& args, CommandReply reply);
  void add_page(nlohmann::json& args, CommandReply reply);
  void run(const nlohmann::json& args, CommandReply reply);
  void cancel(const nlohmann::json& args, CommandReply reply);

 private:
  // The open job when `args.job` names it; else nothing and `reply` has been answered.
  std::shared_ptr<PrintJob> job_named(const nlohmann::json& args, const CommandReply& reply) const;

  Environment& env_;
  TaskRunner& tasks_;
  Printer* printer_;
  std::shared_ptr<PrintJob> job_;
};

// A page side in millimetres from the page's arguments: a finite number above zero and
// at most 100 m; nothing otherwise.
std::optional<double> page_side_mm(const nlohmann::json& value);

}  // namespace lumvo
