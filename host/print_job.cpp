// A print job's private folder of prepared pages (see print_job.h).
#include "print_job.h"
#include "system_messages.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace lumvo {

namespace fs = std::filesystem;

namespace {

// Used both to name new folders and to recognise old ones, so the two always agree.
constexpr std::string_view kPrefix = "lumvo-print-";

// Whether the process that made a job folder named "lumvo-print-{pid}-…" has ended.
bool made_by_ended_process(const std::string& name) {
  if (name.rfind(kPrefix, 0) != 0) return false;
  // In "lumvo-print-4321-aB3xYz" the prefix takes 12 characters and the next dash is at 16, so the
  // pid is the 4 characters "4321".
  const auto dash = name.find('-', kPrefix.size());
  if (dash == std::string::npos) return false;
  try {
    const long pid = std::stol(name.substr(kPrefix.size(), dash - kPrefix.size()));
    // Signal 0 delivers nothing and only checks that the process exists. Another user's live
    // process gives EPERM, not ESRCH, so its folder stays. Zero and negative numbers would address
    // process groups.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
  } catch (const std::exception&) {
    // stol throws when there are no digits or the number is too large; such a folder is left
    // alone.
    return false;
  }
}

}  // namespace

void remove_abandoned_print_folders(const fs::path& temp_root) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(temp_root, ec)) {
    const std::string name = entry.path().filename().string();
    // is_directory follows links, so links are ruled out separately.
    if (entry.is_directory(ec) && !entry.is_symlink(ec) && made_by_ended_process(name)) fs::remove_all(entry.path(), ec);
  }
}

std::unique_ptr<PrintJob> PrintJob::create(const fs::path& temp_root, std::string& error) {
  // mkdtemp overwrites the X's in place, so `pattern` then holds the real path, whose last part
  // becomes the job's id.
  std::string pattern = (temp_root / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {  // mkdtemp makes the folder with mode 0700
    error = "无法创建打印临时文件夹 " + temp_root.string() + "（" + describe_errno(errno) + "）";
    return nullptr;
  }
  const fs::path folder(pattern);
  return std::unique_ptr<PrintJob>(new PrintJob(folder.filename().string(), folder));
}

PrintJob::~PrintJob() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  fs::remove_all(folder_, ec);
}

fs::path PrintJob::file_of(std::size_t index) const {
  char name[32];
  // Index 0 becomes "page-000001.png".
  std::snprintf(name, sizeof name, "page-%06zu.png", index + 1);
  return folder_ / name;
}

fs::path PrintJob::next_page_file() const { return file_of(sizes_.size()); }

std::vector<fs::path> PrintJob::page_files() const {
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < sizes_.size(); ++i) files.push_back(file_of(i));
  return files;
}

// An empty TMPDIR counts as unset.
fs::path print_temp_root(const std::optional<std::string>& tmpdir) {
  return tmpdir && !tmpdir->empty() ? fs::path(*tmpdir) : fs::path("/tmp");
}

}  // namespace lumvo
