/*
 * Adds up bytes and item counts by file kind for a subtree. The walk is split into shares, and
 * each worker adds to its own array of totals, indexed by category, so workers share no counters.
 * The arrays are then summed, kinds without items are left out, and the rows are sorted.
 */
#include "Quorrel/search/FileKindStats.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Quorrel/search/FileKindItemWalk.h"

namespace quorrel {

namespace {

using FileKindTotals = std::array<FileKindStatsRow, kFileKindCategoryCount>;

// A sparse file may claim exabytes: a sum past the largest count stays there instead of wrapping.
void addKindBytesSaturating(std::int64_t& total, std::int64_t value) {
  // The builtin stores the wrapped sum in `total` even when it overflows, so the limit has to be
  // written over it.
  if (__builtin_add_overflow(total, value, &total)) {
    total = value < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }
}

void addFileKindShareTotals(const FileKindItemWalk::Share& share, FileKindTotals& totals) {
  // With no cancel function the walk always runs to its end, and the interval of 1 has no effect.
  FileKindItemWalk walk(share, 1, {});
  while (const std::optional<IndexNodeView> item = walk.next()) {
    FileKindStatsRow& row = totals[static_cast<std::size_t>(walk.category())];
    addKindBytesSaturating(row.totalBytes, item->size());
    ++row.fileCount;
  }
}

}  // namespace

std::vector<FileKindStatsRow> computeFileKindStats(const IndexNode& node, std::optional<std::string_view> path) {
  const FileKindItemWalk::Split split = FileKindItemWalk::splitForThreads(node, path.value_or(node.name()));
  std::vector<FileKindTotals> workers(split.workerCount());
  FileKindItemWalk::walkShares(split, [&workers](const FileKindItemWalk::Share& share, std::size_t worker) {
    addFileKindShareTotals(share, workers[worker]);
  });
  FileKindTotals totals{};
  for (const FileKindTotals& worker : workers) {
    for (std::size_t index = 0; index < totals.size(); ++index) {
      addKindBytesSaturating(totals[index].totalBytes, worker[index].totalBytes);
      totals[index].fileCount += worker[index].fileCount;
    }
  }
  std::vector<FileKindStatsRow> rows;
  for (std::size_t index = 0; index < totals.size(); ++index) {
    // Tested by count, not bytes, so a kind whose files are all empty still gets its row.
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
