#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "platform/fs/FileError.h"

namespace quorrel {

// The first-run marker: an empty file "onboarded.marker" in the product support folder whose
// presence means the initial setup was finished once. Nothing ever removes it. The calls touch
// the disk and block: callers on the main queue post them to a worker.
class FirstRunDetector {
 public:
  static constexpr std::string_view markerFileName = "onboarded.marker";

  explicit FirstRunDetector(std::string_view directory);

  const std::string& markerPath() const { return markerPath_; }

  // Whether any item (a file, a folder, a link) is at the marker's path.
  bool markerExists() const;

  // Creates the folder (and its parents) and then the empty marker; an existing marker is left
  // untouched. Fails when either cannot be made, so the caller can record it: the next launch
  // would otherwise treat the user as new without a trace.
  std::expected<void, FileError> writeMarker() const;

 private:
  std::string markerPath_;
};

}  // namespace quorrel
