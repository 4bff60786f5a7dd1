#pragma once

#include <memory>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The Developer Diagnostics page: the debug diagnostics switch and, under it, the redraw timer.
// Both start from the store each time the page opens, and a switch writes (and posts) only a
// change. Turning diagnostics off leaves the redraw timer's value as it is. Main queue only.
class DebugTabModel {
 public:
  explicit DebugTabModel(std::shared_ptr<UserDefaults> defaults);

  bool debugDiagnosticsEnabled() const { return debugDiagnosticsEnabled_; }
  void setDebugDiagnosticsEnabled(bool enabled);
  bool showVisualizationRedrawTiming() const { return showVisualizationRedrawTiming_; }
  void setShowVisualizationRedrawTiming(bool show);
  bool viewerDiagnosticsEnabled() const { return debugDiagnosticsEnabled_; }

 private:
  std::shared_ptr<UserDefaults> defaults_;
  bool debugDiagnosticsEnabled_;
  bool showVisualizationRedrawTiming_;
};

}  // namespace quorrel
