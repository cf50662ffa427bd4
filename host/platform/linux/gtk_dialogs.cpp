// Native file dialogs (see gtk_dialogs.h).
#include "gtk_dialogs.h"

#include <cctype>
#include <memory>

#include "callback_guard.h"

namespace lumvo {

// Shows the open, save and replace dialogs without blocking, and passes the user's answer to a
// callback. The two file choosers get their filters from add_filters, which uses the patterns made
// here, and then go through run; the replace question wires up its own response handler. In both
// routes the callback is moved to the heap, as it must outlive the call that showed the dialog,
// and the response handler takes it back and frees it.
std::string case_insensitive_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (const char c : extension) {
    const auto u = static_cast<unsigned char>(c);
    // Only letters become a two-way bracket; digits and other characters stand as they are, so
    // "mp3" gives "*.[mM][pP]3".
    if (std::isalpha(u))
      pattern += std::string("[") + static_cast<char>(std::tolower(u)) + static_cast<char>(std::toupper(u)) + "]";
    else
      pattern += c;
  }
  return pattern;
}

namespace {

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, case_insensitive_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Takes over the caller's reference to the dialog, which the response handler drops. Set the
// chooser up completely before calling this, since it is shown at once.
void run(GtkFileChooserNative* dialog, DialogDone done) {
  auto* callback = new DialogDone(std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     std::unique_ptr<DialogDone> cb(static_cast<DialogDone*>(data));
                     // Stays empty unless the user accepted and the chooser has a local file name,
                     // so the callback sees cancelling and closing as "no path".
                     std::optional<std::string> path;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                         path = name;
                         g_free(name);
                       }
                     }
                     // The dialog is released before the callback runs; the path is already a
                     // copy, so the callback doesn't depend on the dialog and may open another
                     // one.
                     g_object_unref(d);
                     guard_callback("file dialog", [&] { (*cb)(path); });
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void GtkDialogs::choose_open(const OpenDialogOptions& options, DialogDone done) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title.c_str(), nullptr,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  add_filters(GTK_FILE_CHOOSER(dialog), options.filters);
  run(dialog, std::move(done));
}

void GtkDialogs::choose_save(const SaveDialogOptions& options, DialogDone done) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title.c_str(), nullptr,
                                                             GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (!options.folder.empty()) gtk_file_chooser_set_current_folder(chooser, options.folder.c_str());
  gtk_file_chooser_set_current_name(chooser, options.default_name.c_str());
  // Without filters from the caller, one catch-all entry is offered; its "*" passes through
  // case_insensitive_pattern unchanged.
  add_filters(chooser, options.filters.empty() ? std::vector<FileFilter>{{"All Files", {"*"}}} : options.filters);
  run(dialog, std::move(done));
}

void GtkDialogs::confirm_replace(const std::string& path, ConfirmDone done) {
  gchar* name = g_path_get_basename(path.c_str());
  // The name goes in as an argument of the format, so a percent sign in a file name is shown
  // literally. GTK formats the text here, which is why name can be freed straight after.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "“%s”已存在。要替换它吗？", name);
  g_free(name);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "替换会覆盖它原有的内容。");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "取消", GTK_RESPONSE_CANCEL, "替换", GTK_RESPONSE_ACCEPT, nullptr);
  // Enter keeps the existing file: replacing has to be chosen deliberately.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  auto* callback = new ConfirmDone(std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                     std::unique_ptr<ConfirmDone> cb(static_cast<ConfirmDone*>(data));
                     gtk_widget_destroy(GTK_WIDGET(d));
                     // Only the replace button counts as yes. Closing the window arrives as a
                     // different response and so answers false, just like cancelling.
                     guard_callback("replace question", [&] { (*cb)(response == GTK_RESPONSE_ACCEPT); });
                   }),
                   callback);
  gtk_widget_show(dialog);
}

}  // namespace lumvo
