// The desktop's recent files through GTK's RecentManager (recently-used.xbel).
#pragma once
#include "platform/recent_files.h"

namespace lumvo {

class GtkRecentFiles : public RecentFiles {
 public:
  void add(const std::string& path) override;
};

}  // namespace lumvo
