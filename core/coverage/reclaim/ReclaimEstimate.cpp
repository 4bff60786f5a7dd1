/*
 * Converts an estimate to and from an object whose single case key says which alternative its
 * payload holds. The position of a name in the table equals the index of the variant's
 * alternative; toJson picks the name by that index, and fromJson finds the index by the name and
 * hands it to decodeCase. A new alternative therefore has to be added to the variant, the table,
 * the switch and toJson together.
 */
#include "core/coverage/reclaim/ReclaimEstimate.h"

#include <array>
#include <string_view>

#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// Case names in the order of the variant's alternatives.
constexpr std::array<std::string_view, 3> kCaseNames{"unknown", "allocatedUpperBound", "observedCapacityChange"};

std::expected<ReclaimEstimate, JsonDecodeError> decodeCase(std::size_t index, const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Stays empty when a payload cannot be read, so the failed() check below must precede the
  // dereference at the end.
  std::optional<ReclaimEstimate> estimate;
  switch (index) {
    case 0:
      estimate = ReclaimEstimate::unknown(fields.required<ReclaimEstimateUnknownReason>("reason"));
      break;
    case 1:
      if (auto bound = fields.required<AllocatedByteUpperBound>("_0")) {
        estimate = ReclaimEstimate{std::move(*bound)};
      }
      break;
    // Index 2, the last table entry; the caller passes only indexes found in the table.
    default:
      if (auto change = fields.required<ObservedCapacityChange>("_0")) {
        estimate = ReclaimEstimate{std::move(*change)};
      }
      break;
  }
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return std::move(*estimate);
}

}  // namespace

nlohmann::ordered_json ReclaimEstimate::toJson() const {
  nlohmann::ordered_json payload;
  if (const auto* unknown = std::get_if<Unknown>(&value)) {
    payload["reason"] = rawValue(unknown->reason);
  } else if (const auto* bound = std::get_if<AllocatedByteUpperBound>(&value)) {
    payload["_0"] = bound->toJson();
  } else {
    payload["_0"] = std::get<ObservedCapacityChange>(value).toJson();
  }
  nlohmann::ordered_json json;
  json[std::string(kCaseNames[value.index()])] = std::move(payload);
  return json;
}

std::expected<ReclaimEstimate, JsonDecodeError> ReclaimEstimate::fromJson(const nlohmann::json& json) {
  // contains() is false for a non-object, so without this check an array would be reported as a
  // wrong number of keys instead of a wrong type.
  if (!json.is_object()) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::wrongType, {}, {}, {}});
  }
  std::size_t found = kCaseNames.size();
  std::size_t count = 0;
  for (std::size_t index = 0; index < kCaseNames.size(); ++index) {
    if (json.contains(kCaseNames[index])) {
      found = index;
      ++count;
    }
  }
  // Also guards the lookups below: with no case key, found is still 3, one past the table's end.
  if (count != 1) {
    return std::unexpected(
        JsonDecodeError::rule("invalid_number_of_keys", "Invalid number of keys found, expected one."));
  }
  auto decoded = decodeCase(found, json.at(kCaseNames[found]));
  if (!decoded) {
    return std::unexpected(decoded.error().inside(kCaseNames[found]));
  }
  return decoded;
}

}  // namespace quorrel
