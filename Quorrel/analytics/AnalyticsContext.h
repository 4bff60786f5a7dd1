#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Quorrel/analytics/AnalyticsReleaseChannel.h"
#include "platform/random/Uuid.h"

namespace quorrel {

class BundleInfo;

// What every signal says about the installation and the running system. Read once at launch
// and fixed for the process, except the installation identity, which changes when the identity
// is recreated.
struct AnalyticsContext {
  std::string appID;  // the service's identifier of the app, canonical upper-case UUID text
  std::string installationIDHash;  // 64 lower-case hexadecimal digits
  std::string appVersion;
  std::string appBuild;
  AnalyticsReleaseChannel releaseChannel = AnalyticsReleaseChannel::development;
  // The running kernel's version; the service's wire keys name it as the operating system's.
  std::int64_t systemMajorVersion = 0;
  std::int64_t systemMinorVersion = 0;
  std::int64_t systemPatchVersion = 0;
  std::string architecture;  // one of "x86_64", "arm64", "i386", "unknown"
  bool isTest = false;

  friend bool operator==(const AnalyticsContext&, const AnalyticsContext&) = default;
};

// The pseudonymous installation identity of `installationID`: the SHA-256 of its canonical
// upper-case text, as 64 lower-case hexadecimal digits. No key or salt takes part, so the same
// identifier always gives the same identity.
std::string installationIDHash(const Uuid& installationID);

// The app's version and build as reported: the bundle's texts, or "development" where the
// bundle has none.
struct AnalyticsAppVersion {
  std::string version;
  std::string build;

  static AnalyticsAppVersion of(const BundleInfo& bundle);
  friend bool operator==(const AnalyticsAppVersion&, const AnalyticsAppVersion&) = default;
};

// The running system as reported: the kernel release's first three numbers and the machine.
struct AnalyticsSystem {
  std::int64_t majorVersion = 0;
  std::int64_t minorVersion = 0;
  std::int64_t patchVersion = 0;
  std::string architecture;

  // From the kernel's own identification (uname).
  static AnalyticsSystem current();
  // From uname's release ("6.1.0-28-amd64" gives 6, 1, 0; a missing number is 0) and machine
  // ("aarch64" is reported as "arm64", "i686" as "i386", a machine of no known name as "unknown").
  static AnalyticsSystem fromKernel(std::string_view release, std::string_view machine);

  friend bool operator==(const AnalyticsSystem&, const AnalyticsSystem&) = default;
};

}  // namespace quorrel
