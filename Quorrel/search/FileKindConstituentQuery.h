#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorrel/layout/FileKindCategory.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/records/InvestigationQueryValidationError.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"
#include "platform/format/RawValueEnum.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// Where a file-kind list looks: below one folder of the snapshot, or the whole of it.
struct FileKindConstituentScope {
  struct CurrentSubtree {
    std::string path;
    friend bool operator==(const CurrentSubtree&, const CurrentSubtree&) = default;
  };
  struct WholeScan {
    friend bool operator==(const WholeScan&, const WholeScan&) = default;
  };
  std::variant<WholeScan, CurrentSubtree> payload;

  static FileKindConstituentScope wholeScan() { return {WholeScan{}}; }
  static FileKindConstituentScope currentSubtree(std::string path) { return {CurrentSubtree{std::move(path)}}; }

  nlohmann::json toJson() const;
  friend bool operator==(const FileKindConstituentScope&, const FileKindConstituentScope&) = default;
};

// One thing wrong with a file-kind list query; `investigationError` carries the include
// filter's own problem.
struct FileKindConstituentQueryValidationError {
  enum class Code : std::uint8_t {
    unsupportedSchemaVersion,
    invalidOffset,
    invalidLimit,
    windowTooLarge,
    emptyScopePath,
    unsupportedSortField,
    invalidIncludeFilter,
  };
  Code code = Code::unsupportedSchemaVersion;
  std::string field;
  std::string message;
  std::optional<InvestigationQueryValidationError> investigationError;

  // "investigationError" is written only when present. Reading is in FileKindConstituentQueryReading.cpp.
  nlohmann::json toJson() const;
  static JsonResult<FileKindConstituentQueryValidationError> fromJson(const nlohmann::json& json);

  friend bool operator==(const FileKindConstituentQueryValidationError&,
                         const FileKindConstituentQueryValidationError&) = default;
};

template <>
struct RawValueNames<FileKindConstituentQueryValidationError::Code> {
  static constexpr std::array<std::string_view, 7> names{"unsupportedSchemaVersion", "invalidOffset",
                                                         "invalidLimit",             "windowTooLarge",
                                                         "emptyScopePath",           "unsupportedSortField",
                                                         "invalidIncludeFilter"};
};

// One page of the items of one file kind in a scope, in a given order, optionally only those a
// search filter accepts. Its JSON text with sorted keys identifies a request.
struct FileKindConstituentQuery {
  static constexpr std::int64_t currentSchemaVersion = 1;
  static constexpr std::int64_t defaultLimit = 200;
  static constexpr std::int64_t maximumLimit = 1000;
  static constexpr std::int64_t maximumWindow = 100'000;  // offset plus limit; also where paging stops

  std::int64_t schemaVersion = currentSchemaVersion;
  FileKindCategory category = FileKindCategory::other;
  FileKindConstituentScope scope;
  std::optional<InvestigationFilter> include;
  std::vector<InvestigationSortDescriptor> sort;
  std::int64_t offset = 0;
  std::int64_t limit = defaultLimit;

  // Every problem, each check in turn; empty for a query that may be evaluated.
  std::vector<FileKindConstituentQueryValidationError> validationErrors() const;
  nlohmann::json toJson() const;

  friend bool operator==(const FileKindConstituentQuery&, const FileKindConstituentQuery&) = default;
};

// The page asked for, with the count and bytes of every item that qualified.
struct FileKindConstituentQueryResult {
  std::int64_t schemaVersion = FileKindConstituentQuery::currentSchemaVersion;
  FileKindCategory category = FileKindCategory::other;
  std::int64_t totalCount = 0;
  std::int64_t totalBytes = 0;  // saturates
  std::int64_t visitedNodes = 0;
  std::int64_t offset = 0;
  std::int64_t limit = 0;
  bool hasPrevious = false;
  bool hasMore = false;
  bool truncated = false;  // hasPrevious or hasMore
  std::vector<InvestigationMatch> rows;

  // Every key required when read; "truncated" is taken as read, not worked out again.
  nlohmann::json toJson() const;
  static JsonResult<FileKindConstituentQueryResult> fromJson(const nlohmann::json& json);

  friend bool operator==(const FileKindConstituentQueryResult&, const FileKindConstituentQueryResult&) = default;
};

// Why a file-kind list has no result: the query is invalid, its scope is not in the snapshot, or
// the work was cancelled.
struct FileKindConstituentQueryExecutionError {
  enum class Code : std::uint8_t { invalidQuery, scopePathNotFound, scopePathOutsideSnapshot, cancelled };
  Code code = Code::invalidQuery;
  std::optional<std::string> field;
  std::string message;
  std::vector<FileKindConstituentQueryValidationError> validationErrors;

  static FileKindConstituentQueryExecutionError invalidQuery(std::vector<FileKindConstituentQueryValidationError> errors);
  static FileKindConstituentQueryExecutionError cancelled();

  // "field" is written only when present.
  nlohmann::json toJson() const;
  static JsonResult<FileKindConstituentQueryExecutionError> fromJson(const nlohmann::json& json);

  friend bool operator==(const FileKindConstituentQueryExecutionError&,
                         const FileKindConstituentQueryExecutionError&) = default;
};

template <>
struct RawValueNames<FileKindConstituentQueryExecutionError::Code> {
  static constexpr std::array<std::string_view, 4> names{"invalidQuery", "scopePathNotFound",
                                                         "scopePathOutsideSnapshot", "cancelled"};
};

}  // namespace quorrel
