#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationPredicate.h"
#include "core/analysis/query/records/InvestigationQueryValidationError.h"
#include "core/analysis/query/records/InvestigationScope.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// An investigation query (schema version 1): a self-contained document that selects nodes of a
// scanned tree by name, path, kind, extension, size and modification time, says where to look,
// how to order the matches and how many to return. The command-line tool reads it from a file or
// standard input, the local command service and the search panel evaluate it
// (InvestigationQueryEvaluator). Decoding checks types and required keys only; everything else
// is judged by validationErrors(), which lists every problem at once.
struct InvestigationQuery {
  // Limits of validation; decoding refuses documents nested far deeper than filters may be.
  static constexpr std::int64_t kMaximumResultsLimit = 100'000;
  static constexpr std::size_t kMaximumSelectionPaths = 1'000;
  static constexpr int kMaximumFilterDepth = 32;
  static constexpr std::size_t kMaximumDocumentDepth = 256;

  std::int64_t schemaVersion = 1;
  InvestigationScope scope;
  std::optional<InvestigationFilter> include;
  std::optional<InvestigationFilter> exclude;
  std::vector<InvestigationSortDescriptor> sort = std::vector<InvestigationSortDescriptor>(1);  // largest first
  std::int64_t maximumResults = 1'000;

  // Every problem, in document order: schema version, result limit, scope, include, exclude.
  // Empty for a valid query.
  std::vector<InvestigationQueryValidationError> validationErrors() const;
  // The steps of validationErrors, each appending its findings. `fieldPath` is where the value
  // sits in the document; `depth` is 0 for the include or exclude filter itself.
  static void validateScope(const InvestigationScope& scope, std::vector<InvestigationQueryValidationError>& errors);
  static void validateFilter(const InvestigationFilter& filter, const std::string& fieldPath, int depth,
                             std::vector<InvestigationQueryValidationError>& errors);
  static void validatePredicate(const InvestigationPredicate& predicate, const std::string& fieldPath,
                                std::vector<InvestigationQueryValidationError>& errors);

  nlohmann::json toJson() const;
  static std::expected<InvestigationQuery, JsonDecodeError> fromJson(const nlohmann::json& json);
  // The document as text: parsed strictly (no repeated keys, no numbers beyond 64 bits, no
  // runaway nesting) and then decoded.
  static std::expected<InvestigationQuery, JsonDecodeError> fromJsonText(std::string_view text);

  friend bool operator==(const InvestigationQuery&, const InvestigationQuery&) = default;
};

}  // namespace quorrel
