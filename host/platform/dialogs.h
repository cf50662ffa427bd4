// Native file dialogs. Each call returns at once; `done` runs later on the UI thread with
// the chosen path, or nothing when the user cancels or the dialog fails.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumvo {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dot; "*" for any file
};

struct OpenDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
  std::string title;
  std::string default_name;
  std::vector<FileFilter> filters;  // empty: the dialog's own "All Files"
  std::string folder;               // where the dialog opens; empty: where it chooses
};

using DialogDone = std::function<void(std::optional<std::string> path)>;
using ConfirmDone = std::function<void(bool yes)>;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void choose_open(const OpenDialogOptions& options, DialogDone done) = 0;
  virtual void choose_save(const SaveDialogOptions& options, DialogDone done) = 0;
  // Whether the existing file at `path` may be replaced.
  virtual void confirm_replace(const std::string& path, ConfirmDone done) = 0;
};

}  // namespace lumvo
