// The main window over GTK 3: the host's Window queries and actions in physical pixels
// (GDK geometry times the widget's scale factor).
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/window.h"

namespace lumvo {

class GtkMainWindow : public Window {
 public:
  explicit GtkMainWindow(GtkWindow* window);

  // The web view comes after the window is on screen; it takes the window's background.
  void attach_view(WebKitWebView* view);

  std::optional<Point> outer_position() override;
  std::optional<Size> inner_size() override;
  std::optional<double> scale_factor() override;
  std::optional<bool> is_minimized() override;
  std::optional<bool> is_maximized() override;
  std::optional<Theme> theme() override;
  std::optional<std::vector<MonitorRect>> monitors() override;

  bool set_outer_position(Point p) override;
  bool set_inner_size(Size s) override;
  bool center() override;
  bool maximize() override;
  bool unminimize() override;
  bool show() override;
  bool focus() override;
  bool set_background(Rgba c) override;

  // After this, every query fails and every action is refused.
  void mark_destroyed() { destroyed_ = true; }
  GtkWindow* gtk() const { return window_; }

 private:
  int scale() const;
  // Where a window that is not mapped yet will appear.
  std::optional<Point> unmapped_position();

  GtkWindow* window_;
  WebKitWebView* view_ = nullptr;
  GtkCssProvider* css_ = nullptr;
  std::optional<GdkRGBA> background_;
  bool destroyed_ = false;
  bool centred_ = true;
  std::optional<Point> requested_position_;  // logical pixels, set while unmapped
  std::optional<Theme> system_theme_;        // as the system had it when the window was made
};

}  // namespace lumvo
