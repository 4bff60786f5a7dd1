#pragma once

#include <QWidget>
#include <vector>

#include "Quorrel/viewer/content/ViewerNotices.h"

namespace quorrel {

// The standing notices above a viewer's toolbar, each a tinted row of icon, title and a detail cut
// to one line, followed by a divider; empty when there is nothing to say. Main queue only.
class ViewerNoticesView final : public QWidget {
 public:
  explicit ViewerNoticesView(QWidget* parent = nullptr);

  void setNotices(std::vector<ViewerNotice> notices);

 private:
  std::vector<ViewerNotice> notices_;
  bool drawnOnce_ = false;
};

}  // namespace quorrel
