#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// The running system as the tested-system list names it.
struct OperatingSystemIdentity {
  std::string name = "Linux";
  std::string version;               // always three numbers: "6.1.0"
  std::optional<std::string> build;  // the kernel release, absent when it cannot be read
  std::string architecture = "unknown";

  // From uname: the release's leading numbers ("6.1.0-28-amd64" gives "6.1.0", "6.8" gives
  // "6.8.0"), the whole release as the build, the machine as the architecture.
  static OperatingSystemIdentity current();
  static OperatingSystemIdentity fromUname(std::string_view release, std::string_view machine);

  friend bool operator==(const OperatingSystemIdentity&, const OperatingSystemIdentity&) = default;
};

}  // namespace quorrel
