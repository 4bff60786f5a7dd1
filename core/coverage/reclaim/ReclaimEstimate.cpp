#include "core/coverage/reclaim/ReclaimEstimate.h"

#include <array>
#include <string_view>

#include "platform/json/JsonReader.h"

namespace quorrel {
namespace {

// Case names in the order of the variant's alternatives.
constexpr std::array<std::string_view, 3> kCaseNames{"unknown", "allocatedUpperBound", "observedCapacityChange"};

template <typename Payload>
std::expected<ReclaimEstimate, JsonDecodeError> decodePayload(const JsonObjectReader& caseObject) {
  auto payload = caseObject.required("_0", Payload::fromJson);
  if (!payload) {
    return std::unexpected(payload.error());
  }
  return ReclaimEstimate{std::move(*payload)};
}

std::expected<ReclaimEstimate, JsonDecodeError> decodeCase(std::size_t index, const nlohmann::json& json) {
  auto caseObject = JsonObjectReader::of(json);
  if (!caseObject) {
    return std::unexpected(caseObject.error());
  }
  switch (index) {
    case 0: {
      auto reason = caseObject->required("reason", decodeJsonRawValue<ReclaimEstimateUnknownReason>);
      if (!reason) {
        return std::unexpected(reason.error());
      }
      return ReclaimEstimate::unknown(*reason);
    }
    case 1:
      return decodePayload<AllocatedByteUpperBound>(*caseObject);
    default:
      return decodePayload<ObservedCapacityChange>(*caseObject);
  }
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
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  std::size_t found = kCaseNames.size();
  std::size_t count = 0;
  for (std::size_t index = 0; index < kCaseNames.size(); ++index) {
    if (json.contains(kCaseNames[index])) {
      found = index;
      ++count;
    }
  }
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
