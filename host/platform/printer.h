// Printing prepared pages through the platform's print dialog. `print` returns at once;
// `done` runs later on the UI thread, once, with what became of the job.
#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "print_layout.h"

namespace lumvo {

struct PrintRequest {
  std::string title;                           // the job's name in the printer's queue
  std::vector<std::filesystem::path> images;   // one PNG per prepared page, in order
  std::vector<Sheet> sheets;
  int current_sheet = 0;                       // the dialog's "current page"
  std::optional<std::filesystem::path> output_file;  // what printing to a file proposes
};

enum class PrintOutcome { Printed, Cancelled, Failed };

struct PrintResult {
  PrintOutcome outcome = PrintOutcome::Failed;
  std::string error;  // for Failed: what the platform said
};

using PrintDone = std::function<void(PrintResult)>;

class Printer {
 public:
  virtual ~Printer() = default;
  virtual void print(PrintRequest request, PrintDone done) = 0;
};

}  // namespace lumvo
