// The last component of a path (see file_name.h).
#include "file_name.h"

#include "file_io.h"

namespace lumvo {

std::string file_name_of(const std::string& path) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == '\\' || path[end - 1] == '/')) --end;
  const std::size_t start = path.find_last_of("\\/", end == 0 ? 0 : end - 1);
  const std::size_t from = start == std::string::npos || end == 0 ? 0 : start + 1;
  std::string last = path.substr(from, end - from);
  // "." components are skipped the way a path walker would: "a/b/." names "b".
  if (last == "." && from > 0) return file_name_of(path.substr(0, from));
  const bool is_drive = last.size() == 2 && last[1] == ':' && start == std::string::npos;
  if (last.empty() || last == ".." || last == "." || is_drive || !is_valid_utf8(last)) return path;
  return last;
}

}  // namespace lumvo
