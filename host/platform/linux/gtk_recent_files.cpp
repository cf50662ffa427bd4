// Recent files through GTK (see gtk_recent_files.h).
#include "gtk_recent_files.h"

#include <gtk/gtk.h>

namespace lumvo {

void GtkRecentFiles::add(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return;
  gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
  g_free(uri);
}

}  // namespace lumvo
