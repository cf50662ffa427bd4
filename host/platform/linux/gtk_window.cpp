// The main window over GTK 3 (see gtk_window.h).
#include "gtk_window.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "system_theme.h"

namespace lumvo {

// Drives one GTK 3 window for the host, converting between GTK's logical pixels and the physical
// pixels callers use by way of scale(). Once the window is mapped its position comes from GTK;
// before that it is worked out from requested_position_ and centred_, which the setters keep
// current and show() clears. Apart from theme() and monitors(), the queries and actions test
// destroyed_ first and then return nullopt or false without touching the window. The colour is
// kept in background_, so it reaches the web view whichever of attach_view() and set_background()
// runs first.
GtkMainWindow::GtkMainWindow(GtkWindow* window) : window_(window), system_theme_(read_system_theme()) {
  css_ = gtk_css_provider_new();
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)), GTK_STYLE_PROVIDER(css_),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

void GtkMainWindow::attach_view(WebKitWebView* view) {
  view_ = view;
  if (background_) webkit_web_view_set_background_color(view_, &*background_);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
}

// The floor of 1 keeps the divisions in the setters from ever dividing by zero.
int GtkMainWindow::scale() const { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window_))); }

std::optional<Point> GtkMainWindow::unmapped_position() {
  // An explicit position wins over centring; with neither there is no answer to give.
  if (requested_position_) return requested_position_;
  if (!centred_) return std::nullopt;
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  // GDK may name no primary monitor, so the first one stands in for it.
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  // Centres within the work area, which leaves out panels: an 800x600 window in a 1920x1040 area
  // at (0, 40) gives (560, 260).
  return Point{area.x + (area.width - w) / 2, area.y + (area.height - h) / 2};
}

std::optional<Point> GtkMainWindow::outer_position() {
  if (destroyed_) return std::nullopt;
  std::optional<Point> logical;
  if (gtk_widget_get_mapped(GTK_WIDGET(window_))) {
    int x = 0, y = 0;
    gtk_window_get_position(window_, &x, &y);
    logical = Point{x, y};
  } else {
    logical = unmapped_position();
  }
  if (!logical) return std::nullopt;
  return Point{logical->x * scale(), logical->y * scale()};
}

std::optional<Size> GtkMainWindow::inner_size() {
  if (destroyed_) return std::nullopt;
  int w = 0, h = 0;
  gtk_window_get_size(window_, &w, &h);
  if (w <= 0 || h <= 0) return std::nullopt;
  return Size{static_cast<std::uint32_t>(w * scale()), static_cast<std::uint32_t>(h * scale())};
}

std::optional<double> GtkMainWindow::scale_factor() {
  if (destroyed_) return std::nullopt;
  return static_cast<double>(scale());
}

std::optional<bool> GtkMainWindow::is_minimized() {
  if (destroyed_) return std::nullopt;
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window_));
  // There is no GdkWindow until the widget is realized, and a window in that state cannot be
  // iconified, so the answer is false, not unknown.
  if (!gdk) return false;
  return (gdk_window_get_state(gdk) & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

std::optional<bool> GtkMainWindow::is_maximized() {
  if (destroyed_) return std::nullopt;
  return gtk_window_is_maximized(window_) != FALSE;
}

std::optional<Theme> GtkMainWindow::theme() { return system_theme_; }

std::optional<std::vector<MonitorRect>> GtkMainWindow::monitors() {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  if (!display) return std::nullopt;
  std::vector<MonitorRect> list;
  // The window's own scale is applied to every monitor, which keeps these rectangles in the same
  // coordinates as outer_position().
  const int s = scale();
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkMonitor* monitor = gdk_display_get_monitor(display, i);
    GdkRectangle r, work;
    gdk_monitor_get_geometry(monitor, &r);
    gdk_monitor_get_workarea(monitor, &work);
    list.push_back({r.x * s, r.y * s, static_cast<std::uint32_t>(r.width * s), static_cast<std::uint32_t>(r.height * s),
                    Area{work.x * s, work.y * s, static_cast<std::uint32_t>(work.width * s),
                         static_cast<std::uint32_t>(work.height * s)}});
  }
  return list;
}

bool GtkMainWindow::set_outer_position(Point p) {
  if (destroyed_) return false;
  const Point logical{p.x / scale(), p.y / scale()};
  centred_ = false;
  gtk_window_set_position(window_, GTK_WIN_POS_NONE);
  // Kept in logical pixels because outer_position() multiplies by the scale again. A mapped window
  // needs no record, since GTK is asked directly.
  if (!gtk_widget_get_mapped(GTK_WIDGET(window_))) requested_position_ = logical;
  gtk_window_move(window_, logical.x, logical.y);
  return true;
}

bool GtkMainWindow::set_inner_size(Size s) {
  if (destroyed_) return false;
  // Rounds to the nearest logical pixel: 1001 physical at scale 2 is 500.5 and becomes 501, which
  // inner_size() then reports as 1002.
  const int w = static_cast<int>(std::lround(static_cast<double>(s.w) / scale()));
  const int h = static_cast<int>(std::lround(static_cast<double>(s.h) / scale()));
  // Before mapping, the default size is what decides how large the window first appears.
  if (gtk_widget_get_mapped(GTK_WIDGET(window_)))
    gtk_window_resize(window_, w, h);
  else
    gtk_window_set_default_size(window_, w, h);
  return true;
}

bool GtkMainWindow::center() {
  if (destroyed_) return false;
  centred_ = true;
  // A leftover explicit position would otherwise still win in unmapped_position().
  requested_position_.reset();
  gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  return true;
}

bool GtkMainWindow::maximize() {
  if (destroyed_) return false;
  gtk_window_maximize(window_);
  return true;
}

bool GtkMainWindow::unminimize() {
  if (destroyed_) return false;
  gtk_window_deiconify(window_);
  return true;
}

bool GtkMainWindow::show() {
  if (destroyed_) return false;
  gtk_widget_show_all(GTK_WIDGET(window_));
  requested_position_.reset();
  centred_ = false;  // from now on the window system knows where the window is
  return true;
}

bool GtkMainWindow::focus() {
  if (destroyed_) return false;
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  return true;
}

bool GtkMainWindow::set_background(Rgba c) {
  if (destroyed_) return false;
  background_ = GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0};
  if (view_) webkit_web_view_set_background_color(view_, &*background_);
  // CSS takes the colour channels as 0 to 255 but alpha as 0 to 1, so an alpha of 128 is written
  // as 0.501961.
  const std::string css = "window { background-color: rgba(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                          std::to_string(c.b) + "," + std::to_string(c.a / 255.0) + "); }";
  // Loading replaces what the provider held before, so repeated calls do not pile up rules.
  return gtk_css_provider_load_from_data(css_, css.c_str(), -1, nullptr) != FALSE;
}

}  // namespace lumvo
