#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

class ViewerViewModel;

// One of the standing notices above a viewer's toolbar.
struct ViewerNotice {
  enum class Kind { settingsProblem, volumeUnavailable, savedScan, readOnly };

  Kind kind = Kind::readOnly;
  std::string symbol;
  std::string title;
  std::string detail;              // drawn on one line, cut when too long
  std::string accessibilityLabel;  // always whole

  friend bool operator==(const ViewerNotice&, const ViewerNotice&) = default;
};

// The notices a viewer shows now, top to bottom: the settings file's problem at launch (the
// settings reset, or not saved, and where the damaged copy is), volume unavailable, saved scan,
// Read-Only Mode. Qt-free.
struct ViewerNotices {
  static std::vector<ViewerNotice> of(const std::optional<std::string>& volumeUnavailableReason,
                                      const std::optional<std::string>& savedScanSource, bool readOnly,
                                      const std::optional<UserDefaultsLoadProblem>& settingsProblem = std::nullopt);
  static std::vector<ViewerNotice> of(const ViewerViewModel& model, bool readOnly,
                                      const std::optional<UserDefaultsLoadProblem>& settingsProblem);

  static ViewerNotice settingsNotice(const UserDefaultsLoadProblem& problem);
};

}  // namespace quorrel
