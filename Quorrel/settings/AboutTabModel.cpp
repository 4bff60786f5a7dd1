/*
 * Gathers the version, build and edition texts for the About tab and joins them into the lines
 * shown and read aloud.
 */
#include "Quorrel/settings/AboutTabModel.h"

#include "Quorrel/crashloop/BundleInformationText.h"

namespace quorrel {

std::string_view editionName(DistributionMode mode) {
  switch (mode) {
    case DistributionMode::development: return "Development";
    case DistributionMode::direct: return "Direct Download";
    case DistributionMode::appStore: return "Mac App Store";
  }
  // Reached only by a value outside the enum, such as one cast from a number.
  return "Development";
}

AboutTabModel AboutTabModel::read(const BundleInfo* bundle) {
  const auto verbatim = [bundle](std::string_view key) {
    // The null test comes first, so a null bundle and a key without text both end as "?". A value
    // that is present is kept as it stands, spaces included.
    return (bundle != nullptr ? bundle->stringValue(key) : std::nullopt).value_or("?");
  };
  return {.version = verbatim("CFBundleShortVersionString"),
          .buildNumber = verbatim("CFBundleVersion"),
          .buildDate = bundleInformationText("QuorrelBuildDate", bundle, "dev build"),
          .commit = bundleInformationText("QuorrelGitCommit", bundle, "dev"),
          .edition = std::string(editionName(bundle != nullptr ? distributionModeOf(*bundle)
                                                               : DistributionMode::development))};
}

std::string AboutTabModel::versionLine() const { return "Version " + version + " (build " + buildNumber + ")"; }

std::string AboutTabModel::versionAccessibleName() const { return "Version " + version + ", build " + buildNumber; }

}  // namespace quorrel
