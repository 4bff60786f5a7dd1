/*
 * Gathers what is reported about the app and the running system. current() asks uname and passes
 * its two texts to fromKernel(), which takes numbers off the front of the release one after
 * another. When uname fails, the same path runs on empty texts and gives 0, 0, 0 and "unknown".
 */
#include "Quorrel/analytics/AnalyticsContext.h"

#include <sys/utsname.h>

#include <algorithm>
#include <limits>
#include <span>

#include "platform/bundle/BundleInfo.h"
#include "platform/crypto/Sha256.h"

namespace quorrel {
namespace {

// Reads the decimal number at the front of `text`, leaving `text` after it; 0 when it holds no
// digit. Capped, so that a long run of digits cannot overflow.
std::int64_t takeKernelVersionNumber(std::string_view& text) {
  std::int64_t value = 0;
  std::size_t used = 0;
  while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
    // Before each step value is at most 2147483647, so value * 10 + 9 fits in 64 bits. Digits
    // beyond the cap are still consumed, which leaves the text at the next separator.
    value = std::min<std::int64_t>(value * 10 + (text[used] - '0'), std::numeric_limits<std::int32_t>::max());
    ++used;
  }
  text.remove_prefix(used);
  return value;
}

std::string reportedArchitecture(std::string_view machine) {
  if (machine == "x86_64" || machine == "arm64" || machine == "i386") {
    return std::string(machine);
  }
  if (machine == "aarch64") {
    return "arm64";
  }
  if (machine == "i486" || machine == "i586" || machine == "i686") {
    return "i386";
  }
  return "unknown";
}

}  // namespace

std::string installationIDHash(const Uuid& installationID) {
  return sha256Hex(installationID.text());
}

AnalyticsAppVersion AnalyticsAppVersion::of(const BundleInfo& bundle) {
  return {bundle.stringValue("CFBundleShortVersionString").value_or("development"),
          bundle.stringValue("CFBundleVersion").value_or("development")};
}

AnalyticsSystem AnalyticsSystem::current() {
  struct utsname names {};
  if (uname(&names) != 0) {
    return fromKernel({}, {});
  }
  return fromKernel(names.release, names.machine);
}

AnalyticsSystem AnalyticsSystem::fromKernel(std::string_view release, std::string_view machine) {
  AnalyticsSystem system;
  system.architecture = reportedArchitecture(machine);
  system.majorVersion = takeKernelVersionNumber(release);
  // A further number is read only directly after a dot: "6.8-rc1" gives 6 and 8, then the dash
  // ends the reading and the patch stays 0.
  if (release.starts_with('.')) {
    release.remove_prefix(1);
    system.minorVersion = takeKernelVersionNumber(release);
  }
  if (release.starts_with('.')) {
    release.remove_prefix(1);
    system.patchVersion = takeKernelVersionNumber(release);
  }
  return system;
}

}  // namespace quorrel
