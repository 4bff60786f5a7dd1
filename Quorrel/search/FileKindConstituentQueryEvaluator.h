#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <string_view>

#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/search/FileKindConstituentQuery.h"
#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Answers file-kind list queries over an immutable snapshot: walks the scope, keeps the items of
// the category that pass the include filter, counts and sums them, and returns the page asked
// for. Pure and synchronous; any number may run at once on one snapshot.
struct FileKindConstituentQueryEvaluator {
  // `isCancelled` is asked after validation, then before the walk and at every
  // `cancellationCheckInterval`-th walked node (values below 1 count as 1).
  static std::expected<FileKindConstituentQueryResult, FileKindConstituentQueryExecutionError> evaluate(
      const FileKindConstituentQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp now,
      std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled);
};

// What the file-kind walk reports of one item.
using FileKindItemVisitor = std::function<void(const IndexNode& node, std::string_view path, FileKindCategory)>;

// Walks the subtree of `start` (reported under `startPath`) and reports every item a file kind
// counts: files, symbolic links, and application bundles as a whole (nothing inside them is
// walked); other folders are entered, never reported. Returns the number of nodes walked, or the
// cancelled error when `isCancelled` (may be empty: never) answers true before the walk or at a
// check every `cancellationCheckInterval` walked nodes.
std::expected<std::int64_t, FileKindConstituentQueryExecutionError> forEachFileKindItem(
    const IndexNode& start, std::string_view startPath, std::int64_t cancellationCheckInterval,
    const std::function<bool()>& isCancelled, const FileKindItemVisitor& visit);

}  // namespace quorrel
