#include "Quorrel/search/FileKindStats.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Quorrel/search/FileKindItemWalk.h"

namespace quorrel {

std::vector<FileKindStatsRow> computeFileKindStats(const IndexNode& node, std::optional<std::string_view> path) {
  std::array<FileKindStatsRow, kFileKindCategoryCount> totals{};
  FileKindItemWalk walk(node, path.value_or(node.name()), 1, {});
  while (const IndexNode* item = walk.next()) {
    FileKindStatsRow& row = totals[static_cast<std::size_t>(walk.category())];
    // A sparse file may claim exabytes: a sum past the largest count stays there instead of wrapping.
    if (__builtin_add_overflow(row.totalBytes, item->size(), &row.totalBytes)) {
      row.totalBytes = item->size() < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    }
    ++row.fileCount;
  }
  std::vector<FileKindStatsRow> rows;
  for (std::size_t index = 0; index < totals.size(); ++index) {
    if (totals[index].fileCount > 0) {
      rows.push_back({static_cast<FileKindCategory>(index), totals[index].totalBytes, totals[index].fileCount});
    }
  }
  std::ranges::sort(rows, [](const FileKindStatsRow& left, const FileKindStatsRow& right) {
    if (left.totalBytes != right.totalBytes) {
      return left.totalBytes > right.totalBytes;
    }
    return displayName(left.category) < displayName(right.category);
  });
  return rows;
}

}  // namespace quorrel
