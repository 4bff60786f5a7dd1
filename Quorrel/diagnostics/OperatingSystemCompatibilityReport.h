#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/diagnostics/OperatingSystemIdentity.h"
#include "Quorrel/diagnostics/TestedOperatingSystem.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {

// Whether this exact system and app release are among those the bundle lists as tested, which
// gates operations offered only where they were tried. Any problem with the list leaves it empty:
// not tested.
struct OperatingSystemCompatibilityReport {
  static constexpr std::string_view manifestFileName = "TestedOperatingSystems.json";

  OperatingSystemIdentity currentOperatingSystem;
  std::string currentQuorrelVersion;
  std::string currentQuorrelBuild;
  std::vector<TestedOperatingSystem> testedOperatingSystems;  // valid records, in report order
  std::optional<std::string> manifestProblem;

  // Reads the list from the bundle's resource folder. Never fails.
  static OperatingSystemCompatibilityReport load(
      const BundleInfo& bundle, const OperatingSystemIdentity& system = OperatingSystemIdentity::current());

  bool isCurrentSystemTested() const;

  friend bool operator==(const OperatingSystemCompatibilityReport&,
                         const OperatingSystemCompatibilityReport&) = default;
};

// Report order: by name, then newest version first, then newest app version, then newest app build
// (numbers inside the texts compared as numbers, so 14.10.0 comes before 14.9.0); stable.
bool testedOperatingSystemPrecedes(const TestedOperatingSystem& left, const TestedOperatingSystem& right);

}  // namespace quorrel
