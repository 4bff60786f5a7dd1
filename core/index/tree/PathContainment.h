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

  // The common case of relativeComponents without allocating (once `components` has room): when
  // `path` lies textually at or below `root` and has no "." or ".." component, `components`
  // becomes its components as views into `path` and the answer is true. False when the question
  // needs standardizedRelativeComponents, which includes every path outside the root.
  static bool plainRelativeComponents(std::string_view path, std::string_view root,
                                      std::vector<std::string_view>& components);

  // The same question on the lexically standardised forms of both (relative paths resolved
  // against the current directory; "." and ".." resolved without touching the disk).
  static std::optional<std::vector<std::string>> standardizedRelativeComponents(std::string_view path,
                                                                                std::string_view root);
};

}  // namespace quorrel
