#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

// Turns an absolute path into its components below a scan root.
struct PathContainment {
  // The components of `path` below `root`: empty when the path is the root (or the root followed
  // by "/"), nothing when it is not at or below the root. Repeated and trailing slashes vanish;
  // a "." or ".." component sends the question to standardizedRelativeComponents.
  static std::optional<std::vector<std::string>> relativeComponents(std::string_view path, std::string_view root);

  // The same question on the lexically standardised forms of both (relative paths resolved
  // against the current directory; "." and ".." resolved without touching the disk).
  static std::optional<std::vector<std::string>> standardizedRelativeComponents(std::string_view path,
                                                                                std::string_view root);
};

}  // namespace quorrel
