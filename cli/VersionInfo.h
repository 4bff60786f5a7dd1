#pragma once

#include <string>

#include "platform/bundle/BundleInfo.h"

namespace quorrel {

// The installed app's version and build, as the tool reports them without contacting the app.
struct QuorrelVersionInfo {
  std::string appVersion;
  std::string appBuild;

  // From the install's bundle information; a missing or non-text key reads "dev".
  static QuorrelVersionInfo from(const BundleInfo& bundle);

  // "Quorrel 2.1 (310)".
  std::string line() const;
  // One compact JSON object with sorted keys and every "/" written "\/".
  std::string json() const;

  friend bool operator==(const QuorrelVersionInfo&, const QuorrelVersionInfo&) = default;
};

}  // namespace quorrel
