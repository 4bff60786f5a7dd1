/*
 * Converts one sort key to a JSON object holding the names of its field and direction, and back;
 * decoding requires both keys, so the struct's defaults do not fill a gap in the input.
 */
#include "core/analysis/query/records/InvestigationSortDescriptor.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

nlohmann::json InvestigationSortDescriptor::toJson() const {
  return nlohmann::json{{"field", rawValue(field)}, {"direction", rawValue(direction)}};
}

std::expected<InvestigationSortDescriptor, JsonDecodeError> InvestigationSortDescriptor::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  InvestigationSortDescriptor descriptor{fields.required<InvestigationSortField>("field"),
                                         fields.required<InvestigationSortDirection>("direction")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return descriptor;
}

}  // namespace quorrel
