/*
 * Converts one sort key, a field and a direction, to and from JSON, both as raw values. Both
 * members are required, so a descriptor without a direction is refused and not taken as ascending.
 */
#include "core/analysis/query/InvestigationSortDescriptor.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

nlohmann::json InvestigationSortDescriptor::toJson() const {
  return nlohmann::json{{"field", rawValue(field)}, {"direction", rawValue(direction)}};
}

std::expected<InvestigationSortDescriptor, JsonDecodeError> InvestigationSortDescriptor::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto field = object->required("field", decodeJsonRawValue<InvestigationSortField>);
  if (!field) {
    return std::unexpected(field.error());
  }
  auto direction = object->required("direction", decodeJsonRawValue<InvestigationSortDirection>);
  if (!direction) {
    return std::unexpected(direction.error());
  }
  return InvestigationSortDescriptor{*field, *direction};
}

}  // namespace quorrel
