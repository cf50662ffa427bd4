// `lumvo --convert`: the plan of a conversion (where each input's output goes) and its run
// as the page sees it: the job it reads, the output names it may write (nothing else), the
// line printed per file, and the exit status. The page does the converting in a hidden web
// view (host/platform/linux/convert_app); nothing here needs a display.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace lumvo {

struct ConvertRequest {
  std::string to;  // "pdf" or "png"
  int dpi = 0;     // 0: the export's own resolution
  std::string out;  // a folder, or (one input to PDF) a file name ending in .pdf; empty: beside each input
  std::vector<std::string> inputs;
  bool dpi_given = false;  // --dpi was named, and so must be within range (0 included)
};

struct ConvertTarget {
  std::string input;              // as given
  std::filesystem::path path;     // the input, absolute
  std::filesystem::path folder;  // where the outputs go
  std::string base;              // the input's name without .ofd or .pdf
  std::string pdf_name;          // --to pdf: the output's file name
};

// The targets of every input, or what is wrong with the request (in Chinese). The folder
// named by --out is created when missing; relative paths count from `cwd`.
std::variant<std::vector<ConvertTarget>, std::string> plan_conversion(const ConvertRequest& request,
                                                                       const std::filesystem::path& cwd);

// The smallest and largest --dpi accepted.
inline constexpr int kMinDpi = 18;
inline constexpr int kMaxDpi = 1200;

class ConvertRun {
 public:
  ConvertRun(ConvertRequest request, std::vector<ConvertTarget> targets, std::ostream& out)
      : request_(std::move(request)), targets_(std::move(targets)), out_(out), results_(targets_.size()) {}

  // What the page reads: {to, dpi, files: [{input, base}]}.
  nlohmann::json job() const;
  // The path the page may write for input `index` under `name`, or nothing: for PDF
  // "{base}.pdf", written under the planned name, for PNG "{base}-第{n}页.png" with n from 1.
  std::optional<std::filesystem::path> output_path(std::size_t index, const std::string& name) const;
  // The page's result for input `index` (`pages`: files or pages written): prints its line
  // once. False for an index out of range or already reported.
  bool report(std::size_t index, bool ok, const std::string& message, int pages);
  // Every input without a result fails with `why` (the page went away, or never answered).
  void fail_unreported(const std::string& why);

  bool all_reported() const;
  std::size_t reported_count() const;
  // 0 when every input converted, 1 otherwise.
  int exit_status() const;
  std::size_t size() const { return targets_.size(); }

 private:
  enum class Result { Pending, Converted, Failed };
  ConvertRequest request_;
  std::vector<ConvertTarget> targets_;
  std::ostream& out_;
  std::vector<Result> results_;
};

}  // namespace lumvo
