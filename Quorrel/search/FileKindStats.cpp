#include "Quorrel/search/FileKindStats.h"

#include <algorithm>
#include <array>

#include "Quorrel/search/FileKindConstituentQueryEvaluator.h"

namespace quorrel {

std::vector<FileKindStatsRow> computeFileKindStats(const IndexNode& node, std::optional<std::string_view> path) {
  std::array<FileKindStatsRow, kFileKindCategoryCount> totals{};
  (void)forEachFileKindItem(node, path.value_or(node.name()), 1, {},
                            [&totals](const IndexNode& item, std::string_view, FileKindCategory category) {
                              FileKindStatsRow& row = totals[static_cast<std::size_t>(category)];
                              row.totalBytes += item.size();
                              ++row.fileCount;
                            });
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
