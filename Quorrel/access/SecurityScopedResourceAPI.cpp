/*
 * Backs the six calls with path bookmarks and path lookups. The two bookmark helpers translate the
 * platform's results and errors into this API's own types, so callers of live() meet failures only
 * as BookmarkCallError.
 */
#include "Quorrel/access/SecurityScopedResourceAPI.h"

#include <utility>

namespace quorrel {
namespace {

std::expected<std::string, BookmarkCallError> createPathBookmark(const std::string& url) {
  auto bookmark = PathBookmark::create(url);
  if (!bookmark) {
    return std::unexpected(BookmarkCallError(std::move(bookmark.error())));
  }
  return bookmark->encode();
}

std::expected<BookmarkResolution, BookmarkCallError> resolvePathBookmark(const std::string& bytes) {
  const auto bookmark = PathBookmark::decode(bytes);
  // A failed decode is folded into the same result as a failed resolve, so one chain of checks
  // below serves both.
  std::expected<PathBookmarkResolution, PathBookmarkError> resolution =
      bookmark ? bookmark->resolve() : std::unexpected(bookmark.error());
  if (resolution) {
    return BookmarkResolution{std::move(resolution->path), resolution->isStale};
  }
  // Must come before the general return, which would pass an unmounted volume on as a plain
  // platform error.
  if (resolution.error().code == PathBookmarkError::Code::volumeUnavailable) {
    return std::unexpected(BookmarkCallError(FilesystemAccessError::unavailable));
  }
  return std::unexpected(BookmarkCallError(std::move(resolution.error())));
}

}  // namespace

SecurityScopedResourceAPI SecurityScopedResourceAPI::live() {
  return SecurityScopedResourceAPI{
      .createBookmark = createPathBookmark,
      .resolveBookmark = resolvePathBookmark,
      .startAccessing = [](const std::string&) { return true; },
      .stopAccessing = [](const std::string&) {},
      .resourceIdentity = pathResourceIdentity,
      .localizedDisplayName = pathDisplayName,
  };
}

}  // namespace quorrel
