#pragma once

#include <string>
#include <string_view>

#include "Quorrel/coordinator/DistributionMode.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {

std::string_view editionName(DistributionMode mode);

// What the About tab says of the running build, read from its bundle information each time the
// tab is drawn. Every value has a fallback, so nothing here fails.
struct AboutTabModel {
  static constexpr std::string_view tagline = "Native Linux disk-usage explorer with live file-system events.";

  std::string version;      // "?" when absent or not text
  std::string buildNumber;  // "?" likewise
  std::string buildDate;    // trimmed; "dev build" when none
  std::string commit;       // trimmed; "dev" when none
  std::string edition;      // the distribution mode's name; an unknown mode is Development

  // Nothing reads as a bundle without information.
  static AboutTabModel read(const BundleInfo* bundle);

  std::string versionLine() const;          // "Version 1.2 (build 34)"
  std::string versionAccessibleName() const;  // "Version 1.2, build 34"
  std::string builtLine() const { return "Built " + buildDate; }
  std::string commitLine() const { return "Commit " + commit; }

  friend bool operator==(const AboutTabModel&, const AboutTabModel&) = default;
};

}  // namespace quorrel
