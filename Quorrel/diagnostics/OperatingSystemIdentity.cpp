/*
 * Turns what uname reports into the identity that is matched against the tested-system list.
 * current makes the system call and falls back to fixed values with no build if it fails;
 * fromUname does the parsing and depends only on its two arguments.
 */
#include "Quorrel/diagnostics/OperatingSystemIdentity.h"

#include <sys/utsname.h>

#include <cctype>

#include <fmt/format.h>

#include "platform/format/LossyUTF8.h"

namespace quorrel {

OperatingSystemIdentity OperatingSystemIdentity::current() {
  utsname names{};
  if (::uname(&names) != 0) {
    return OperatingSystemIdentity{
        .name = "Linux", .version = "0.0.0", .build = std::nullopt, .architecture = "unknown"};
  }
  return fromUname(names.release, names.machine);
}

OperatingSystemIdentity OperatingSystemIdentity::fromUname(std::string_view release, std::string_view machine) {
  unsigned long parts[3] = {0, 0, 0};
  std::size_t at = 0;
  for (int part = 0; part < 3 && at < release.size() && std::isdigit(static_cast<unsigned char>(release[at])); ++part) {
    while (at < release.size() && std::isdigit(static_cast<unsigned char>(release[at]))) {
      parts[part] = parts[part] * 10 + static_cast<unsigned long>(release[at++] - '0');
    }
    // A full stop counts only if something follows it. "6.8-rc1" stores 6 and 8, then stops at the
    // hyphen, and the third part keeps its initial 0, giving "6.8.0".
    if (at + 1 < release.size() && release[at] == '.') {
      ++at;
    } else {
      break;
    }
  }
  const std::string build = lossyUTF8(release);
  return OperatingSystemIdentity{.name = "Linux",
                                 .version = fmt::format("{}.{}.{}", parts[0], parts[1], parts[2]),
                                 .build = build.empty() ? std::nullopt : std::optional(build),
                                 .architecture = machine.empty() ? "unknown" : lossyUTF8(machine)};
}

}  // namespace quorrel
