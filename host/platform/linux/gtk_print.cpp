// Printing prepared pages with GTK's print dialog (see gtk_print.h).
#include "gtk_print.h"

#include <algorithm>
#include <memory>

#include "callback_guard.h"

namespace lumvo {

namespace {

// Prints prepared page images through GTK's print dialog, with all positions and sizes in
// millimetres. print sets up the operation from the saved settings and the request, then hands a
// heap-allocated Job to the three signal handlers. GTK asks on_request_setup for the paper of a
// sheet and on_draw_page for its content, and on_done reports the outcome, stores the settings and
// frees the Job and the operation.
constexpr double kCutLineWidthMm = 0.2;
constexpr double kCutDashMm = 2.0;

// Holds everything the handlers need after print has returned. They share it as a raw pointer, and
// on_done is its owner in the end, so nothing may use it after that.
struct Job {
  PrintRequest request;
  PrintDone done;
  std::optional<std::filesystem::path> settings_file;
};

// The paper of one sheet: exactly its size, so that every page prints at its own size and
// orientation (A4 portrait for two pages to a sheet).
GtkPageSetup* sheet_setup(const Sheet& sheet) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper = (sheet.w == kA4Width && sheet.h == kA4Height)
                            ? gtk_paper_size_new(GTK_PAPER_NAME_A4)
                            : gtk_paper_size_new_custom("lumvo-page", "Lumvo", sheet.w, sheet.h, GTK_UNIT_MM);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  // Zero margins go with the full-page setting in print: the origin is then the corner of the
  // paper, and placements need no offset.
  for (auto side : {&gtk_page_setup_set_top_margin, &gtk_page_setup_set_bottom_margin,
                    &gtk_page_setup_set_left_margin, &gtk_page_setup_set_right_margin})
    side(setup, 0, GTK_UNIT_MM);
  // The page setup keeps its own copy of the paper size, so this one can go.
  gtk_paper_size_free(paper);
  return setup;
}

void draw_placement(cairo_t* cr, const Placement& at, const std::filesystem::path& image) {
  cairo_surface_t* picture = cairo_image_surface_create_from_png(image.c_str());
  // An image that can't be loaded is left out, and the rest of the sheet is still drawn.
  if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
    const int px_w = cairo_image_surface_get_width(picture);
    const int px_h = cairo_image_surface_get_height(picture);
    cairo_save(cr);
    cairo_translate(cr, at.x, at.y);
    // After this, one user unit is one image pixel. An image 2100 pixels wide placed at w = 210
    // gets a factor of 0.1 mm per pixel. Translating first keeps at.x and at.y in millimetres.
    cairo_scale(cr, at.w / px_w, at.h / px_h);
    cairo_set_source_surface(cr, picture, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, px_w, px_h);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(picture);  // one page image in memory at a time
}

void draw_cut_line(cairo_t* cr, const Sheet& sheet) {
  const double dash = kCutDashMm;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
  cairo_set_line_width(cr, kCutLineWidthMm);
  // A single dash length is used for both strokes and gaps: 2 mm drawn, 2 mm blank.
  cairo_set_dash(cr, &dash, 1, 0);
  // cut_y is read without a check, so callers must first make sure that it is set, as on_draw_page
  // does.
  cairo_move_to(cr, 0, *sheet.cut_y);
  cairo_line_to(cr, sheet.w, *sheet.cut_y);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void on_request_setup(GtkPrintOperation*, GtkPrintContext*, gint sheet_no, GtkPageSetup* setup, gpointer data) {
  guard_callback("request-page-setup", [&] {
    const auto& sheets = static_cast<Job*>(data)->request.sheets;
    if (sheet_no < 0 || sheet_no >= static_cast<int>(sheets.size())) return;
    GtkPageSetup* wanted = sheet_setup(sheets[sheet_no]);
    // GTK passes in the setup to be used for this sheet, so it is changed in place, and the
    // temporary one only supplies the paper size.
    gtk_page_setup_set_paper_size(setup, gtk_page_setup_get_paper_size(wanted));
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    g_object_unref(wanted);
  });
}

void on_draw_page(GtkPrintOperation*, GtkPrintContext* context, gint sheet_no, gpointer data) {
  guard_callback("draw-page", [&] {
    const auto& request = static_cast<Job*>(data)->request;
    if (sheet_no < 0 || sheet_no >= static_cast<int>(request.sheets.size())) return;
    const Sheet& sheet = request.sheets[sheet_no];
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    // A placement whose page number has no image is skipped, leaving its place on the sheet blank.
    for (const auto& at : sheet.placements)
      if (at.page >= 0 && at.page < static_cast<int>(request.images.size())) draw_placement(cr, at, request.images[at.page]);
    // Drawn last, so that the images can't cover the line.
    if (sheet.cut_y) draw_cut_line(cr, sheet);
  });
}

// The dialog's choices for the next time, without the page range and the output file of
// this document.
void keep_settings(GtkPrintOperation* op, const std::filesystem::path& file) {
  GtkPrintSettings* settings = gtk_print_operation_get_print_settings(op);
  if (!settings) return;
  // Works on a copy, so that the operation's own settings keep their page range and output file.
  GtkPrintSettings* kept = gtk_print_settings_copy(settings);
  gtk_print_settings_unset(kept, GTK_PRINT_SETTINGS_PRINT_PAGES);
  gtk_print_settings_unset(kept, GTK_PRINT_SETTINGS_PAGE_RANGES);
  gtk_print_settings_unset(kept, GTK_PRINT_SETTINGS_OUTPUT_URI);
  std::error_code ec;
  // A failure here isn't reported by itself; writing the file below then fails and logs the
  // warning.
  std::filesystem::create_directories(file.parent_path(), ec);
  GError* error = nullptr;
  if (!gtk_print_settings_to_file(kept, file.c_str(), &error)) {
    g_warning("打印设置未保存：%s", error ? error->message : "");
    g_clear_error(&error);
  }
  g_object_unref(kept);
}

void on_done(GtkPrintOperation* op, GtkPrintOperationResult result, gpointer data) {
  // Takes ownership of the Job outside the guard, so it is freed even if the callback throws.
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  guard_callback("print done", [&] {
    // Starts as cancelled, which is what remains when the result is neither an error nor a print
    // that went ahead.
    PrintResult outcome{PrintOutcome::Cancelled, {}};
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
      GError* error = nullptr;
      gtk_print_operation_get_error(op, &error);
      outcome = {PrintOutcome::Failed, error ? error->message : "未知错误"};
      g_clear_error(&error);
    } else if (result == GTK_PRINT_OPERATION_RESULT_APPLY || result == GTK_PRINT_OPERATION_RESULT_IN_PROGRESS) {
      outcome.outcome = PrintOutcome::Printed;
      // Settings are stored only when printing went ahead, so a cancelled dialog leaves the saved
      // file as it was.
      if (job->settings_file) keep_settings(op, *job->settings_file);
    }
    job->done(std::move(outcome));
  });
  // Drops the reference that print got when it created the operation.
  g_object_unref(op);
}

GtkPrintSettings* saved_settings(const std::optional<std::filesystem::path>& file) {
  if (!file) return nullptr;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*file, ec)) return nullptr;
  // The caller owns the returned settings. A file that can't be read gives null, just like a
  // missing one, and GTK's defaults then apply.
  return gtk_print_settings_new_from_file(file->c_str(), nullptr);
}

// What printing to a file proposes: `file` (a PDF beside the document) when there is one;
// never the file of an earlier document.
void propose_output(GtkPrintOperation* op, const std::optional<std::filesystem::path>& file) {
  // This pointer is borrowed from the operation, while settings made here are owned. That is why
  // only made is attached and released at the end.
  GtkPrintSettings* settings = gtk_print_operation_get_print_settings(op);
  GtkPrintSettings* made = settings ? nullptr : gtk_print_settings_new();
  if (made) settings = made;
  gtk_print_settings_unset(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  // The conversion needs an absolute path; for a relative one it gives null, and no output file is
  // proposed.
  if (gchar* uri = file ? g_filename_to_uri(file->c_str(), nullptr, nullptr) : nullptr) {
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, file->stem().c_str());
    g_free(uri);
  }
  if (made) {
    gtk_print_operation_set_print_settings(op, made);
    g_object_unref(made);
  }
}

}  // namespace

void GtkPrinter::print(PrintRequest request, PrintDone done) {
  GtkPrintOperation* op = gtk_print_operation_new();
  const int sheets = static_cast<int>(request.sheets.size());
  // Keeps the index within the sheets: 7 with 3 sheets becomes 2. With no sheets the upper bound
  // is max(-1, 0) = 0, so the clamp's range stays valid.
  const int current = std::clamp(request.current_sheet, 0, std::max(sheets - 1, 0));
  gtk_print_operation_set_job_name(op, request.title.empty() ? "Lumvo" : request.title.c_str());
  gtk_print_operation_set_n_pages(op, sheets);
  gtk_print_operation_set_current_page(op, current);
  gtk_print_operation_set_unit(op, GTK_UNIT_MM);
  gtk_print_operation_set_use_full_page(op, TRUE);
  // Lets the run call return before printing has finished, which is why the Job lives on the heap
  // and the outcome is given through the done signal.
  gtk_print_operation_set_allow_async(op, TRUE);
  gtk_print_operation_set_embed_page_setup(op, FALSE);
  if (GtkPrintSettings* settings = saved_settings(settings_file_)) {
    gtk_print_operation_set_print_settings(op, settings);
    g_object_unref(settings);
  }
  // Must follow the loading of saved settings: it edits those in place, and attaching them later
  // would discard the proposal.
  propose_output(op, request.output_file);
  if (sheets > 0) {
    GtkPageSetup* first = sheet_setup(request.sheets[0]);
    gtk_print_operation_set_default_page_setup(op, first);
    g_object_unref(first);
  }
  // request and done are moved from here, so anything that reads them has to come earlier.
  auto* job = new Job{std::move(request), std::move(done), settings_file_};
  g_signal_connect(op, "request-page-setup", G_CALLBACK(on_request_setup), job);
  g_signal_connect(op, "draw-page", G_CALLBACK(on_draw_page), job);
  g_signal_connect(op, "done", G_CALLBACK(on_done), job);
  GError* error = nullptr;
  const auto result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent_, &error);
  // Only logs; the caller gets its answer from on_done. That handler may already have run inside
  // the call above and released op and job, so neither is touched after it.
  if (result == GTK_PRINT_OPERATION_RESULT_ERROR && error) g_warning("打印对话框：%s", error->message);
  g_clear_error(&error);
}

}  // namespace lumvo
