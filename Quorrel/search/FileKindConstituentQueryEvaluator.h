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
  // `cancellationCheckInterval`-th walked node (values below 1 count as 1). Large scopes are
  // walked by subtree on the compute executor's threads, so it may be asked from several at once.
  static std::expected<FileKindConstituentQueryResult, FileKindConstituentQueryExecutionError> evaluate(
      const FileKindConstituentQuery& query, const IndexNode& root, std::string_view rootPath, Timestamp now,
      std::int64_t cancellationCheckInterval, const std::function<bool()>& isCancelled);
};

}  // namespace quorrel
