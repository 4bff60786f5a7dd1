/*
 * Says why an item went uncaptured under a policy, and carries the policy to and from JSON. The
 * item limit matters just for the bounded type, so toJson() writes it and fromJson() reads it for
 * that type alone.
 */
#include "core/index/metadata/FilesystemMetadataCapturePolicy.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

FilesystemMetadataCaptureDisposition FilesystemMetadataCapturePolicy::uncapturedDisposition() const noexcept {
  switch (type) {
    case Type::disabled:
      return FilesystemMetadataCaptureDisposition::policyDisabled;
    case Type::bounded:
      // A limit of 0 leaves no room for an item, so the budget is the reason; with a limit of 500
      // the item is merely unavailable.
      return maximumItems <= 0 ? FilesystemMetadataCaptureDisposition::budgetExceeded
                               : FilesystemMetadataCaptureDisposition::unavailable;
    case Type::unbounded:
      break;
  }
  return FilesystemMetadataCaptureDisposition::unavailable;
}

nlohmann::json FilesystemMetadataCapturePolicy::toJson() const {
  nlohmann::json json{{"type", rawValue(type)}};
  if (type == Type::bounded) {
    json["maximumItems"] = maximumItems;
  }
  return json;
}

std::expected<FilesystemMetadataCapturePolicy, JsonDecodeError> FilesystemMetadataCapturePolicy::fromJson(
    const nlohmann::json& json) {
  auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  auto type = object->required("type", decodeJsonRawValue<Type>);
  if (!type) {
    return std::unexpected(type.error());
  }
  // Other types get a limit of 0, and a maximumItems member in their JSON is not looked at.
  if (*type != Type::bounded) {
    return FilesystemMetadataCapturePolicy{*type, 0};
  }
  auto maximumItems = object->orDefault("maximumItems", decodeJsonInt64, std::int64_t{0});
  if (!maximumItems) {
    return std::unexpected(maximumItems.error());
  }
  return bounded(*maximumItems);
}

}  // namespace quorrel
