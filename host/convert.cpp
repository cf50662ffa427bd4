// The plan and the run of a conversion (see convert.h).
#include "convert.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <system_error>

namespace lumvo {

namespace fs = std::filesystem;

namespace {

// Plans a conversion and keeps account of its run. plan_conversion turns a request into one target
// per input or an error text, and ConvertRun then tracks a result for each target under the same
// index. The page gets the list from job, asks output_path where each file may be written, and
// reports each input once, which prints its line. exit_status sums up the results.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// The tail must be given in lower case, since just the text is lowered: "A.PDF" matches ".pdf".
bool ends_with_ci(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && lower(s.substr(s.size() - tail.size())) == tail;
}

// "a.OFD" gives "a" and "notes.txt" stays whole. A file named just ".pdf" keeps its name, as its
// base would be empty. Both extensions must be 4 bytes long for the cut to fit.
std::string base_of(const std::string& file_name) {
  for (const char* ext : {".ofd", ".pdf"})
    if (ends_with_ci(file_name, ext) && file_name.size() > 4) return file_name.substr(0, file_name.size() - 4);
  return file_name;
}

fs::path absolute_from(const fs::path& p, const fs::path& cwd) { return p.is_absolute() ? p : cwd / p; }

}  // namespace

std::variant<std::vector<ConvertTarget>, std::string> plan_conversion(const ConvertRequest& request,
                                                                       const fs::path& cwd) {
  if (request.to != "pdf" && request.to != "png") return "--to 只能是 pdf 或 png";
  if (request.inputs.empty()) return "--convert 需要至少一个输入文件";
  // A dpi of 0 that was not typed skips the range check and stands for no choice.
  if ((request.dpi_given || request.dpi != 0) && (request.dpi < kMinDpi || request.dpi > kMaxDpi))
    return "--dpi 应在 " + std::to_string(kMinDpi) + " 到 " + std::to_string(kMaxDpi) + " 之间";
  const bool out_is_file = request.to == "pdf" && ends_with_ci(request.out, ".pdf");
  if (out_is_file && request.inputs.size() > 1) return "--out 指向一个 PDF 文件时只能转换一个输入文件";
  if (request.to == "png" && ends_with_ci(request.out, ".png")) return "--to png 时 --out 应为文件夹（每页一个 PNG 文件）";

  std::optional<fs::path> out_folder;
  if (!request.out.empty()) {
    const fs::path out = absolute_from(request.out, cwd);
    // For "--out out/a.pdf" run in /w, the folder is /w/out and the file name is set for the
    // target below.
    out_folder = out_is_file ? out.parent_path() : out;
    std::error_code ec;
    fs::create_directories(*out_folder, ec);
    // This test decides, not the error code: it accepts a folder that already existed and refuses
    // a path that is a file.
    if (!fs::is_directory(*out_folder, ec)) return "无法创建输出文件夹 " + out_folder->string();
  }
  std::vector<ConvertTarget> targets;
  for (const auto& input : request.inputs) {
    const fs::path in = absolute_from(input, cwd);
    ConvertTarget t{input, in, out_folder.value_or(in.parent_path()), base_of(in.filename().string()), {}};
    if (request.to == "pdf")
      t.pdf_name = out_is_file ? absolute_from(request.out, cwd).filename().string() : t.base + ".pdf";
    // Compared without extension, so a.ofd and a.pdf from one folder clash: both would become
    // a.pdf. Normalising makes /w/x/../a equal to /w/a without touching the disk.
    const fs::path output = (t.folder / t.base).lexically_normal();
    for (const auto& earlier : targets)
      if ((earlier.folder / earlier.base).lexically_normal() == output)
        return "“" + earlier.input + "”和“" + input + "”的输出同名（" + output.string() + "），请分开转换";
    targets.push_back(std::move(t));
  }
  return targets;
}

nlohmann::json ConvertRun::job() const {
  nlohmann::json files = nlohmann::json::array();
  // The order matters: the position in this list is the index the page sends back.
  for (const auto& t : targets_) files.push_back({{"input", t.path.string()}, {"base", t.base}});
  return {{"to", request_.to}, {"dpi", request_.dpi}, {"files", files}};
}

std::optional<fs::path> ConvertRun::output_path(std::size_t index, const std::string& name) const {
  // A file already reported gets no further output path.
  if (index >= targets_.size() || results_[index] != Result::Pending) return std::nullopt;
  const auto& t = targets_[index];
  // The page names a PDF after its input; the plan may have given it another name (--out FILE.pdf).
  if (request_.to == "pdf") return name == t.base + ".pdf" ? std::optional(t.folder / t.pdf_name) : std::nullopt;
  const std::string prefix = t.base + "-第";
  const std::string suffix = "页.png";
  // Sizes are in bytes. The strict length test leaves at least one byte for the page number and
  // keeps the subtraction below from wrapping.
  if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 || !ends_with_ci(name, suffix))
    return std::nullopt;
  // For base "a", "a-第12页.png" leaves "12", which passes; "0", "012" and seven digits do not. With
  // digits alone, no path separator can slip in.
  static const std::regex page_number("[1-9][0-9]{0,5}");
  const std::string n = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (!std::regex_match(n, page_number)) return std::nullopt;
  return t.folder / name;
}

bool ConvertRun::report(std::size_t index, bool ok, const std::string& message, int pages) {
  // Refusing a second report keeps each input to a single printed result.
  if (index >= targets_.size() || results_[index] != Result::Pending) return false;
  results_[index] = ok ? Result::Converted : Result::Failed;
  const auto& t = targets_[index];
  if (!ok) {
    out_ << "转换失败：" << t.input << "（" << message << "）" << std::endl;
  } else if (request_.to == "pdf") {
    out_ << "已转换：" << t.input << " → " << (t.folder / t.pdf_name).string() << std::endl;
  } else {
    // Three pages of "a" print as "a-第1页.png … a-第3页.png（3 页）"; a single page prints one name.
    out_ << "已转换：" << t.input << " → " << (t.folder / (t.base + "-第1页.png")).string();
    if (pages > 1) out_ << " … " << t.base << "-第" << pages << "页.png";
    out_ << "（" << pages << " 页）" << std::endl;
  }
  return true;
}

// Goes through report, so the files left over are printed and marked as failed too, and
// all_reported holds afterwards.
void ConvertRun::fail_unreported(const std::string& why) {
  for (std::size_t i = 0; i < targets_.size(); ++i)
    if (results_[i] == Result::Pending) report(i, false, why, 0);
}

bool ConvertRun::all_reported() const {
  return std::none_of(results_.begin(), results_.end(), [](Result r) { return r == Result::Pending; });
}

std::size_t ConvertRun::reported_count() const {
  return static_cast<std::size_t>(std::count_if(results_.begin(), results_.end(), [](Result r) { return r != Result::Pending; }));
}

int ConvertRun::exit_status() const {
  // A file still pending counts as not converted and gives 1.
  return std::all_of(results_.begin(), results_.end(), [](Result r) { return r == Result::Converted; }) ? 0 : 1;
}

}  // namespace lumvo
