#pragma once

#include <QScrollArea>

#include <functional>
#include <string>
#include <vector>

#include "Quorrel/viewer/browsers/PathChain.h"

class QBoxLayout;

namespace quorrel {

// A path chain: one flat button per folder from the scan root down. The vertical form indents
// each folder under the one before and sits at the bottom of its area; the compact form runs
// left to right with chevrons between. Either scrolls to keep the current folder in view.
class PathChainView final : public QScrollArea {
 public:
  enum class Form { vertical, compact };

  PathChainView(Form form, std::function<void(const std::string& path)> onJump, QWidget* parent = nullptr);

  // Shows `segments` (the last is current); `animated` eases the scroll to it.
  void setSegments(std::vector<PathChainSegment> segments, bool animated);
  const std::vector<PathChainSegment>& segments() const { return segments_; }
  // Scrolls the current folder into view again, as after a resize.
  void reanchor();

 private:
  void rebuild();
  void scrollToCurrent(bool animated);

  Form form_;
  std::function<void(const std::string&)> onJump_;
  std::vector<PathChainSegment> segments_;
  QWidget* strip_ = nullptr;
  QBoxLayout* layout_ = nullptr;
};

}  // namespace quorrel
