#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// Maps paths between the scan root as the user selected it and its resolved form (every symbolic
// link resolved), so that everything stored or shown is in the selected form even when the file
// system reports the resolved one. Paths are compared as bytes.
struct FilesystemPathNamespace {
  std::string selectedRootPath;
  std::string resolvedRootPath;

  // The namespace of `selectedRootPath`, resolved with resolvedRealPath.
  static FilesystemPathNamespace forRoot(std::string selectedRootPath);

  // The selected root itself maps to `selectedRootPath` exactly as stored; paths already below it
  // and paths outside both roots come back unchanged; the resolved root and paths below it come
  // back in the selected form.
  std::string selectedPath(std::string_view path) const;

  friend bool operator==(const FilesystemPathNamespace&, const FilesystemPathNamespace&) = default;
};

// The realpath of `path`, or `path` unchanged when it cannot be resolved.
std::string resolvedRealPath(const std::string& path);

}  // namespace quorrel
