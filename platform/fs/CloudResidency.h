#pragma once

#include <expected>
#include <optional>
#include <string>

namespace quorrel {

// Whether a file's content is kept by a cloud provider instead of on this disk, as a system with a
// file-provider layer reports it for each item: whether the item belongs to a cloud provider and,
// if so, whether its local copy is current.
enum class CloudDownloadingStatus { current, downloaded, notDownloaded };

struct CloudResidencyValues {
  std::optional<bool> isUbiquitous;  // absent when the system gave no answer
  std::optional<CloudDownloadingStatus> downloadingStatus;

  friend bool operator==(const CloudResidencyValues&, const CloudResidencyValues&) = default;
};

struct CloudResidencyUnavailable {
  std::string reason;  // a sentence for people
};

// Linux has no such layer: sync clients keep ordinary files or serve a FUSE mount, and no file
// system marks an item as a placeholder, so every answer is unavailable, with that reason.
std::expected<CloudResidencyValues, CloudResidencyUnavailable> cloudResidencyValues(const std::string& path);

}  // namespace quorrel
