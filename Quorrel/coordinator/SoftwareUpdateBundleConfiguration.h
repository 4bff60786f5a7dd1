#pragma once

#include <optional>
#include <string>

#include "Quorrel/coordinator/DistributionMode.h"
#include "platform/bundle/BundleInfo.h"

namespace quorrel {

// The update feed's address as far as the surface looks at it.
struct SoftwareUpdateFeedURL {
  std::string scheme;               // as written
  std::optional<std::string> host;  // none for an address without an authority or host
  friend bool operator==(const SoftwareUpdateFeedURL&, const SoftwareUpdateFeedURL&) = default;

  // Nothing for a text that is not an absolute URL (no scheme, or spaces and control characters).
  static std::optional<SoftwareUpdateFeedURL> parse(const std::string& text);
};

// The update metadata a bundle carries, read once when the app starts.
struct SoftwareUpdateBundleConfiguration {
  // Bundle keys of the feed address and its signing key, and of the development staging switch.
  static constexpr std::string_view feedURLKey = "QuorrelUpdateFeedURL";
  static constexpr std::string_view publicKeyKey = "QuorrelUpdatePublicKey";
  static constexpr std::string_view stagingAllowedKey = "QuorrelUpdateStagingAllowed";
  // What build configurations without a provisioned signing key carry in its place.
  static constexpr std::string_view unprovisionedPublicKey = "update-key-not-present";

  DistributionMode distributionMode = DistributionMode::development;
  std::string currentVersion;
  std::string currentBuild;
  std::optional<SoftwareUpdateFeedURL> feedURL;
  std::optional<std::string> publicKey;
  bool permitsDevelopmentStaging = false;

  static SoftwareUpdateBundleConfiguration read(DistributionMode mode, const BundleInfo& bundle);

  // Whether updates can be offered at all: an https feed on a real host, a provisioned key, and a
  // direct build (or a development build allowed to stage).
  bool isConfigured() const;

  friend bool operator==(const SoftwareUpdateBundleConfiguration&, const SoftwareUpdateBundleConfiguration&) = default;
};

}  // namespace quorrel
