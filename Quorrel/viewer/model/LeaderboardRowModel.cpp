/*
 * Turns ranked files into display rows, each with a shortened trail of its parent folder. The
 * trail is found by comparing the normalized parent with the normalized zoomed folder, cutting off
 * the shared prefix, then eliding the middle components.
 */
#include "Quorrel/viewer/model/LeaderboardRowModel.h"

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

std::string_view leaderboardNormalizedFolder(std::string_view path) {
  if (path == "/") {
    return path;
  }
  while (!path.empty() && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path.empty() ? std::string_view("/") : path;
}

std::string leaderboardJoined(const std::vector<std::string>& parts, std::size_t from, std::size_t to) {
  std::string joined;
  for (std::size_t index = from; index < to; ++index) {
    joined += (index == from ? "" : "/");
    joined += parts[index];
  }
  return joined;
}

}  // namespace

std::vector<LeaderboardRowModel> LeaderboardRowModel::rows(const std::vector<Query::FileWithPath>& entries,
                                                           std::string_view zoomedPath,
                                                           std::int64_t breadcrumbDepth) {
  std::vector<LeaderboardRowModel> rows;
  rows.reserve(entries.size());
  for (const Query::FileWithPath& entry : entries) {
    const std::string_view name = entry.node.name();
    // The size is read before the push, so the first row gets rank 1.
    rows.push_back({static_cast<std::int64_t>(rows.size()) + 1, entry.path, std::string(name), entry.node.size(),
                    entry.node.mtime(), breadcrumbOf(entry.path, zoomedPath, breadcrumbDepth), name.size()});
  }
  return rows;
}

std::string LeaderboardRowModel::breadcrumbOf(std::string_view path, std::string_view basePath,
                                            std::int64_t maxComponents) {
  if (maxComponents <= 0) {
    return {};
  }
  const std::string_view base = leaderboardNormalizedFolder(basePath);
  const std::string_view folder = leaderboardNormalizedFolder(deletingLastPathComponent(path));
  if (folder == base) {
    return {};
  }
  std::string_view relative = folder;
  // The root already ends in its slash, so one character goes; the general branch would look for a
  // second slash.
  if (base == "/") {
    relative.remove_prefix(1);
  } else if (folder.size() > base.size() && folder.starts_with(base) && folder[base.size()] == '/') {
    relative.remove_prefix(base.size() + 1);
  }
  const std::vector<std::string> parts = pathComponents(relative);
  const auto count = static_cast<std::int64_t>(parts.size());
  // Past this return there are more parts than the limit, so front and back exist and the tail
  // can't reach the first part.
  if (maxComponents >= count) {
    return leaderboardJoined(parts, 0, parts.size());
  }
  if (maxComponents == 1) {
    return parts.back();
  }
  // From 4 up, the first part and the dots use two places: limit 4 turns a/b/c/d/e into a/.../d/e.
  // Limits 2 and 3 both keep one trailing part.
  const std::int64_t tail = maxComponents < 4 ? 1 : maxComponents - 2;
  return parts.front() + "/.../" + leaderboardJoined(parts, parts.size() - static_cast<std::size_t>(tail), parts.size());
}

}  // namespace quorrel
