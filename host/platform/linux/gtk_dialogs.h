// Native file dialogs over GtkFileChooserNative: shown on the UI thread without blocking
// it, answering when the user closes them.
#pragma once
#include <gtk/gtk.h>

#include "platform/dialogs.h"

namespace lumvo {

class GtkDialogs : public Dialogs {
 public:
  void choose_open(const OpenDialogOptions& options, DialogDone done) override;
  void choose_save(const SaveDialogOptions& options, DialogDone done) override;
  void confirm_replace(const std::string& path, ConfirmDone done) override;
};

// "*.[oO][fF][dD]": GTK 3 patterns are case-sensitive, the extensions are not.
std::string case_insensitive_pattern(const std::string& extension);

}  // namespace lumvo
