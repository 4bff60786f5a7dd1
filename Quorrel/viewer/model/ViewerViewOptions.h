#pragma once

#include "Quorrel/viewer/model/SetterPublished.h"

namespace quorrel {

class UserDefaults;
class ViewerAnalytics;

// How one viewer window is laid out beyond its visualisation: whether the File Kinds panel is
// open. Each change is stored for the next window. Main queue only.
class ViewerViewOptions {
 public:
  // `settings` and `analytics` must outlive the options.
  ViewerViewOptions(ObjectWillChange& willChange, UserDefaults& settings, ViewerAnalytics& analytics);
  ViewerViewOptions(const ViewerViewOptions&) = delete;
  ViewerViewOptions& operator=(const ViewerViewOptions&) = delete;

  void setShowFileKindStats(bool open);

  SetterPublished<bool, ViewerViewOptions> showFileKindStats;

 private:
  UserDefaults& settings_;
  ViewerAnalytics& analytics_;
};

}  // namespace quorrel
