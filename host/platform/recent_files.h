// The desktop's list of recently used files, which file managers and other programs show.
#pragma once
#include <string>

namespace lumvo {

class RecentFiles {
 public:
  virtual ~RecentFiles() = default;
  // Adds a document that was opened (an absolute path).
  virtual void add(const std::string& path) = 0;
};

}  // namespace lumvo
