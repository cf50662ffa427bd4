// Printing prepared pages with GTK's print dialog: a GtkPrintOperation that draws each
// sheet with cairo from the page images on disk, one sheet at a time. The dialog offers the
// printers, page range, copies and "Print to File"; the settings chosen last are kept in
// the host data folder and offered again (page ranges excepted).
#pragma once
#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

#include "platform/printer.h"

namespace lumvo {

class GtkPrinter : public Printer {
 public:
  GtkPrinter(GtkWindow* parent, std::optional<std::filesystem::path> settings_file)
      : parent_(parent), settings_file_(std::move(settings_file)) {}

  void print(PrintRequest request, PrintDone done) override;

 private:
  GtkWindow* parent_;
  std::optional<std::filesystem::path> settings_file_;
};

}  // namespace lumvo
