// The .ofd file association (see association.h).
#include "association.h"

#include "data_folder.h"
#include "file_io.h"
#include "mimeapps.h"

namespace lumvo {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultSection = "Default Applications";
constexpr const char* kAddedSection = "Added Associations";

struct XdgPlaces {
  fs::path applications;  // $XDG_DATA_HOME/applications
  fs::path mime;          // $XDG_DATA_HOME/mime
  fs::path mimeapps;      // $XDG_CONFIG_HOME/mimeapps.list
};

std::string write_failure(const fs::path& path, const std::string& reason) {
  return "无法写入文件关联 " + path.string() + "（" + reason + "）";
}

// Writes a file after creating its folder; the failure message, or nothing.
std::optional<std::string> write_place(const fs::path& path, const std::string& content) {
  // The result of ensure_folder isn't looked at here; what decides is whether the write itself
  // succeeds.
  ensure_folder(path.parent_path());
  if (auto err = write_file_atomic(path, content)) return write_failure(path, *err);
  return std::nullopt;
}

// Edits mimeapps.list in place of a registry value; the failure message, or nothing.
template <typename Edit>
std::optional<std::string> edit_mimeapps(const fs::path& path, Edit edit) {
  const ReadResult read = read_whole_file(path);
  // A missing file counts as empty text, but one that exists and can't be read is an error:
  // treating it as empty would replace the user's other associations with ours alone.
  if (!read.bytes && fs::exists(path)) return write_failure(path, read.error);
  const std::string before = read.bytes.value_or("");
  const std::string after = edit(before);
  // An edit that changes nothing leaves the file untouched, so switching on twice doesn't rewrite
  // it.
  if (after == before) return std::nullopt;
  return write_place(path, after);
}

// The types of the user's entry: .ofd, and those that a system-wide entry of the same name
// (the installed package's) offers, since the user's entry stands in its place for this user.
std::string entry_mime_types(const Environment& env) {
  const std::string ofd = std::string(kOfdMimeType) + ";";
  // The first folder with a readable entry decides and later ones aren't consulted. If that entry
  // has no MimeType, an empty list is merged in.
  for (const fs::path& dir : data_dirs(env)) {
    const ReadResult system = read_whole_file(dir / "applications" / kDesktopEntryName);
    if (system.bytes) return list_with_all(ofd, ini_value(*system.bytes, "Desktop Entry", "MimeType").value_or(""));
  }
  return ofd;
}

// Each value ends its line, so the pieces must be joined in this order. The Icon line is left out
// when no icon was installed.
std::string desktop_entry(const std::string& exe, const std::optional<fs::path>& icon, const std::string& types) {
  std::string e = "[Desktop Entry]\nType=Application\nName=Lumvo\nComment=Lumvo 文档\n";
  if (icon) e += "Icon=" + icon->string() + "\n";
  e += "Exec=";
  e += desktop_exec_line(exe);
  e += "\nMimeType=" + types + "\nTerminal=false\nNoDisplay=false\n";
  return e;
}

std::string mime_package() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"application/ofd\">\n"
         "    <comment>OFD 文档</comment>\n"
         "    <glob pattern=\"*.ofd\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

// Runs after the files are in place, because both tools build their caches from the folders named
// here. They are started detached, so their outcome doesn't affect the result.
void refresh(Environment& env, const XdgPlaces& places) {
  env.start_detached({"update-desktop-database", places.applications.string()});
  env.start_detached({"update-mime-database", places.mime.string()});
}

// Writes the icon, desktop entry, default association, MIME package and added association in turn,
// and stops at the first failure. Places already written then stay as they are, and the marker
// isn't touched, since it comes last.
AssociationResult switch_on(Environment& env, const XdgPlaces& places, const std::string& exe,
                            const std::optional<std::string>& icon_png) {
  std::optional<fs::path> icon;
  if (icon_png) {
    icon = places.applications / "lumvo.png";
    if (auto err = write_place(*icon, *icon_png)) return {false, *err};
  }
  const fs::path entry = places.applications / kDesktopEntryName;
  std::optional<std::string> err = write_place(entry, desktop_entry(exe, icon, entry_mime_types(env)));
  // The desktop entry is written before mimeapps.list names it, so the default doesn't point to a
  // file that failed to be written.
  if (!err)
    err = edit_mimeapps(places.mimeapps, [](const std::string& text) {
      return ini_with_value(text, kDefaultSection, kOfdMimeType, std::string(kDesktopEntryName));
    });
  if (!err) err = write_place(places.mime / "packages" / "lumvo-ofd.xml", mime_package());
  if (!err)
    err = edit_mimeapps(places.mimeapps, [](const std::string& text) {
      const auto list = ini_value(text, kAddedSection, kOfdMimeType).value_or("");
      // The value read back is extended, so other programs listed for the type are kept.
      return ini_with_value(text, kAddedSection, kOfdMimeType, list_with(list, kDesktopEntryName));
    });
  if (err) return {false, *err};

  refresh(env, places);
  const fs::path marker = assoc_flag_path(env);
  ensure_folder(marker.parent_path());
  if (auto werr = write_file_atomic(marker, "ofd")) return {false, "写入标记失败：" + *werr};
  return {true, kAssocOnMessage};
}

// Takes out only what refers to this program's entry. Each step is tried whatever the one before
// gave, and fs::remove with an error code neither throws nor treats a missing file as an error.
AssociationResult switch_off(Environment& env, const XdgPlaces& places) {
  edit_mimeapps(places.mimeapps, [](const std::string& text) {
    std::string out = text;
    if (const auto list = ini_value(out, kAddedSection, kOfdMimeType)) {
      const std::string rest = list_without(*list, kDesktopEntryName);
      // An empty remainder removes the key instead of leaving it with no value.
      out = ini_with_value(out, kAddedSection, kOfdMimeType, rest.empty() ? std::nullopt : std::optional(rest));
    }
    // The default is dropped only if it is this entry alone, with or without a closing semicolon.
    // If the user has since chosen another program, or the value lists several, it stays.
    const auto def = ini_value(out, kDefaultSection, kOfdMimeType);
    if (def && (*def == kDesktopEntryName || *def == std::string(kDesktopEntryName) + ";"))
      out = ini_with_value(out, kDefaultSection, kOfdMimeType, std::nullopt);
    return out;
  });
  std::error_code ec;
  fs::remove(places.applications / kDesktopEntryName, ec);
  fs::remove(places.applications / "lumvo.png", ec);
  refresh(env, places);
  fs::remove(assoc_flag_path(env), ec);
  return {true, kAssocOffMessage};
}

}  // namespace

fs::path assoc_flag_path(const Environment& env) {
  // Callers must allow for the empty path, as read_assoc_marker does.
  const auto folder = host_data_folder(env);
  return folder ? *folder / "assoc.flag" : fs::path();
}

std::string read_assoc_marker(const Environment& env) {
  const fs::path path = assoc_flag_path(env);
  std::error_code ec;
  if (path.empty() || !fs::exists(path, ec)) return "";
  const ReadResult read = read_whole_file(path);
  // The existence of the marker is what counts as switched on, so unreadable or non-UTF-8 content
  // is reported as "ofd" instead of as no association.
  if (!read.bytes || !is_valid_utf8(*read.bytes)) return "ofd";
  return *read.bytes;
}

// Works in two passes: the first escapes the characters that are special inside double quotes, the
// second doubles percent signs. The file code is added last so that its own percent sign stays
// single: /opt/a$b/50%/lumvo becomes "/opt/a\$b/50%%/lumvo" %f.
std::string desktop_exec_line(const std::string& exe) {
  std::string quoted = "\"";
  for (const char c : exe) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += "\"";
  // A literal percent sign is written doubled, also inside quotes.
  std::string out;
  for (const char c : quoted) out += c == '%' ? std::string("%%") : std::string(1, c);
  return out + " %f";
}

// Settles the program path and both base folders before anything is written, so a failure here
// changes nothing. The program path is required for switching off too.
AssociationResult set_association(Environment& env, bool enable, const std::optional<std::string>& icon_png) {
  const auto exe = env.executable_path();
  if (!exe.path) return {false, "无法获取程序路径：" + exe.error};
  const auto config = config_home(env);
  const auto data = data_home(env);
  if (!config || !data) return {false, kNoDataFolderMessage};
  const XdgPlaces places{*data / "applications", *data / "mime", *config / "mimeapps.list"};
  return enable ? switch_on(env, places, *exe.path, icon_png) : switch_off(env, places);
}

}  // namespace lumvo
