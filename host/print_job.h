// A print job while the page prepares it: a private folder (mode 0700) that holds the
// prepared pages as files, so that memory stays flat however long the document is. The
// folder goes with the job: after printing, on cancel, and when the program ends.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "print_layout.h"

namespace lumvo {

class PrintJob {
 public:
  // A job with a fresh folder under `temp_root`; nothing (and `error` set) when it cannot be made.
  static std::unique_ptr<PrintJob> create(const std::filesystem::path& temp_root, std::string& error);
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  const std::string& id() const { return id_; }
  const std::filesystem::path& folder() const { return folder_; }

  // A place for the next page, in the order pages are asked for: its number, whose file
  // the page is written to. It counts once `page_written` says so; a page that could not be
  // written is `page_dropped` and leaves no gap.
  std::size_t reserve_page(PageSizeMm size);
  std::filesystem::path page_file(std::size_t page) const { return file_of(page); }
  void page_written(std::size_t page) { states_.at(page) = State::Written; }
  void page_dropped(std::size_t page) { states_.at(page) = State::Dropped; }

  // The pages written, and whether no reserved page is still being written.
  std::size_t page_count() const;
  bool complete() const;
  std::vector<PageSizeMm> sizes() const;
  std::vector<std::filesystem::path> page_files() const;

 private:
  PrintJob(std::string id, std::filesystem::path folder) : id_(std::move(id)), folder_(std::move(folder)) {}
  std::filesystem::path file_of(std::size_t index) const;

  std::string id_;
  std::filesystem::path folder_;
  enum class State { Pending, Written, Dropped };
  std::vector<PageSizeMm> sizes_;
  std::vector<State> states_;
};

// Removes the job folders under `temp_root` left by a process of this program that has
// ended (killed while it printed): folders are named after the process that made them.
void remove_abandoned_print_folders(const std::filesystem::path& temp_root);

// The folder for temporary files: $TMPDIR when set, else /tmp.
std::filesystem::path print_temp_root(const std::optional<std::string>& tmpdir);

}  // namespace lumvo
