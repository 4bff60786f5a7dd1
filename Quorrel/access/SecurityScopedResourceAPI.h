#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "Quorrel/access/FilesystemAccessError.h"
#include "platform/access/PathBookmark.h"

namespace quorrel {

// Where a bookmark leads now; stale when it should be made afresh.
struct BookmarkResolution {
  std::string url;
  bool isStale = false;
  friend bool operator==(const BookmarkResolution&, const BookmarkResolution&) = default;
};

// Why a bookmark call failed: an access error of ours, or the platform's own failure.
using BookmarkCallError = std::variant<FilesystemAccessError, PathBookmarkError>;

// Every platform call about grants goes through these six functions, so that a test can put a
// fake in their place. The calls may block (a network share, a sleeping disk): run them under a
// deadline, off any queue others wait on.
struct SecurityScopedResourceAPI {
  // The opaque bytes that remember the item at a path.
  std::function<std::expected<std::string, BookmarkCallError>(const std::string& url)> createBookmark;
  std::function<std::expected<BookmarkResolution, BookmarkCallError>(const std::string& bookmark)> resolveBookmark;
  // Access to a granted location starts before its first use and stops after its last.
  std::function<bool(const std::string& url)> startAccessing;
  std::function<void(const std::string& url)> stopAccessing;
  // The text that names the item rather than its path; nothing when it cannot be read.
  std::function<std::optional<std::string>(const std::string& url)> resourceIdentity;
  std::function<std::optional<std::string>(const std::string& url)> localizedDisplayName;

  // The system's calls. Linux has no security scope: a bookmark is a path bookmark
  // (platform/access), resolving it fails with `unavailable` when its volume is not mounted, and
  // starting and stopping access succeed at once.
  static SecurityScopedResourceAPI live();
};

}  // namespace quorrel
