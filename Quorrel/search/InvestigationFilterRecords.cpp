/*
 * Converts saved filters and recent searches to and from their JSON objects. Both directions must
 * agree on the key names, and dates pass through referenceDateSeconds() on the way out and
 * decodeReferenceDate() on the way in. Reading goes through a JsonRecordReader, which is asked
 * about failure once, after all the fields have been read.
 */
#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/ReferenceDateSeconds.h"
#include "Quorrel/search/SavedInvestigationFilter.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// Deeper filters are invalid anyway; the limit only keeps a damaged record from recursing far.
JsonResult<InvestigationFilter> decodeStoredFilter(const nlohmann::json& json) {
  return InvestigationFilter::fromJson(json, InvestigationQuery::kMaximumDocumentDepth);
}

}  // namespace

nlohmann::json SavedInvestigationFilter::toJson() const {
  // The order of the entries here has no effect on the text, since a nlohmann::json object keeps
  // its keys sorted.
  return {{"id", id.text()},
          {"name", name},
          {"filter", filter.toJson()},
          {"mode", rawValue(mode)},
          {"createdAt", referenceDateSeconds(createdAt)},
          {"updatedAt", referenceDateSeconds(updatedAt)}};
}

JsonResult<SavedInvestigationFilter> SavedInvestigationFilter::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const Uuid id = fields.required<Uuid>("id");
  std::string name = fields.required<std::string>("name");
  std::optional<InvestigationFilter> filter = fields.requiredWith("filter", decodeStoredFilter);
  const InvestigationFilterMode mode = fields.required<InvestigationFilterMode>("mode");
  const std::optional<Timestamp> createdAt = fields.requiredWith("createdAt", decodeReferenceDate);
  const std::optional<Timestamp> updatedAt = fields.requiredWith("updatedAt", decodeReferenceDate);
  // This test must stay ahead of the return: the filter and both dates are optionals, and
  // dereferencing an empty one is undefined.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return SavedInvestigationFilter{id, std::move(name), std::move(*filter), mode, *createdAt, *updatedAt};
}

nlohmann::json RecentInvestigationSearch::toJson() const {
  // No id is written; two recent searches are told apart by their filter and mode.
  return {{"filter", filter.toJson()}, {"mode", rawValue(mode)}, {"lastUsedAt", referenceDateSeconds(lastUsedAt)}};
}

JsonResult<RecentInvestigationSearch> RecentInvestigationSearch::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  std::optional<InvestigationFilter> filter = fields.requiredWith("filter", decodeStoredFilter);
  const InvestigationFilterMode mode = fields.required<InvestigationFilterMode>("mode");
  const std::optional<Timestamp> lastUsedAt = fields.requiredWith("lastUsedAt", decodeReferenceDate);
  // As for saved filters, the optionals below may be dereferenced only once the reader reports no
  // failure.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return RecentInvestigationSearch{std::move(*filter), mode, *lastUsedAt};
}

}  // namespace quorrel
