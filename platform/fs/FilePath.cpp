/*
 * Splits, joins and compares paths as byte strings, and asks the system for the current directory
 * and the user's home. standardizePath and pathComponents share one splitter that drops empty
 * pieces, so repeated slashes vanish in both. The containment test compares text alone, so it
 * depends on its callers to standardise both sides first, as openatPath does.
 */
#include "platform/fs/FilePath.h"

#include <pwd.h>
#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorrel {
namespace {

// Calls `visit` with each non-empty piece between "/" separators.
template <typename Visit>
void forEachComponent(std::string_view path, Visit visit) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) {
      end = path.size();
    }
    if (end > start) {
      visit(path.substr(start, end - start));
    }
    // Steps over the separator. In "a//b" the second slash gives an empty piece (start 2, end 2),
    // which the test above drops, and "b" follows from 3.
    start = end + 1;
  }
}

std::string currentDirectory() {
  // With a null buffer and size 0 the C library allocates as much as the path needs, and the
  // caller must free it.
  const std::unique_ptr<char, decltype(&std::free)> buffer(getcwd(nullptr, 0), &std::free);
  return buffer ? std::string(buffer.get()) : std::string();
}

}  // namespace

std::string standardizePath(std::string_view path) {
  if (path.empty()) {
    return {};
  }
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> kept;
  std::size_t leadingParents = 0;  // ".." that a relative path cannot resolve
  forEachComponent(path, [&](std::string_view component) {
    if (component == ".") {
      return;
    }
    if (component == "..") {
      // More entries than leading ".." means that a real name is on top and can be cancelled.
      // "../a/../../b" keeps "..", adds and drops "a", then keeps a second ".." and ends as
      // "../../b".
      if (kept.size() > leadingParents) {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(component);
        ++leadingParents;
      }
      return;
    }
    kept.push_back(component);
  });
  std::string result = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) {
      result += '/';
    }
    result.append(kept[i]);
  }
  // Only a relative path can end up empty here, as "a/.." does; an absolute one has at least its
  // "/".
  return result.empty() ? std::string(".") : result;
}

std::string absolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') {
    return std::string(path);
  }
  const std::string directory = currentDirectory();
  if (directory.empty()) {
    return std::string(path);
  }
  // An empty `path` gives the current directory itself.
  return appendPathComponent(directory, path);
}

std::string appendPathComponent(std::string_view base, std::string_view component) {
  // An absolute component does not start again at the root: "/a" and "/b" give "/a/b".
  while (!component.empty() && component.front() == '/') {
    component.remove_prefix(1);
  }
  if (component.empty()) {
    return std::string(base);
  }
  while (base.size() > 1 && base.back() == '/') {
    base.remove_suffix(1);
  }
  std::string result(base);
  if (!result.empty() && result.back() != '/') {
    result += '/';
  }
  result.append(component);
  return result;
}

std::vector<std::string> pathComponents(std::string_view path) {
  std::vector<std::string> components;
  forEachComponent(path, [&](std::string_view component) { components.emplace_back(component); });
  return components;
}

std::string_view lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  // Without this case the slash found at 0 would leave an empty name.
  if (path == "/") {
    return path;
  }
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view deletingLastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) {
    return path.substr(0, 0);
  }
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.back() == '/') {
    parent.remove_suffix(1);
  }
  // The parent is empty when the last slash is the first byte, as in "/a"; that byte is then the
  // answer.
  return parent.empty() ? path.substr(0, 1) : parent;
}

std::string_view trimmingTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return path;
}

bool isPathInside(std::string_view path, std::string_view ancestor) {
  if (ancestor.empty()) {
    return false;
  }
  if (path == ancestor) {
    return true;
  }
  if (ancestor.back() == '/') {
    return path.starts_with(ancestor);
  }
  // The byte after the prefix must be a separator, or "/ab" would count as inside "/a". The size
  // test comes first so that this byte exists.
  return path.size() > ancestor.size() && path.starts_with(ancestor) && path[ancestor.size()] == '/';
}

std::string homeDirectory() {
  // $HOME is returned as it is set, while the password database's entry comes back standardised.
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return home;
  }
  return currentUserHomeDirectoryPath().value_or(std::string());
}

std::optional<std::string> currentUserHomeDirectoryPath() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  while (true) {
    const int status = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    // ERANGE means the record did not fit. Doubling stops at 1 MiB, after which ERANGE counts as a
    // failure like any other.
    if (status == ERANGE && buffer.size() < (1U << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (status != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      return std::nullopt;
    }
    // The entry's strings lie in `buffer`, so the result has to be a copy.
    return standardizePath(found->pw_dir);
  }
}

bool hasEmbeddedNul(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

bool isSinglePathComponent(std::string_view name) {
  // One pass over the bytes: find_first_of would search the two characters once per byte.
  return !name.empty() && name != "." && name != ".." &&
         std::ranges::none_of(name, [](char c) { return c == '/' || c == '\0'; });
}

}  // namespace quorrel
