// The system's light or dark preference on Linux (see system_theme.h).
#include "system_theme.h"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "theme_preference.h"

namespace lumvo {

namespace {

constexpr int kPortalTimeoutMs = 300;

// Only a bus that is already there: without one, GIO would start a bus daemon of its own.
bool session_bus_present() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Read answers (v) holding the value, which older portals wrap in one more variant.
std::optional<std::uint32_t> unwrap_uint32(GVariant* reply) {
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  while (value && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(value);
    g_variant_unref(value);
    value = inner;
  }
  std::optional<std::uint32_t> result;
  if (value && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) result = g_variant_get_uint32(value);
  if (value) g_variant_unref(value);
  return result;
}

std::optional<std::uint32_t> portal_color_scheme() {
  if (!session_bus_present()) return std::nullopt;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return std::nullopt;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kPortalTimeoutMs, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return std::nullopt;
  const auto scheme = unwrap_uint32(reply);
  g_variant_unref(reply);
  return scheme;
}

}  // namespace

Theme read_system_theme() {
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  if (GtkSettings* settings = gtk_settings_get_default())
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  const std::string theme_name = name ? name : "";
  g_free(name);
  return decide_theme(portal_color_scheme(), prefer_dark != FALSE, theme_name);
}

}  // namespace lumvo
