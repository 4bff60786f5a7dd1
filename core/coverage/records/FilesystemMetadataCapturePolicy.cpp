/*
 * Decides how an item without captured metadata is labelled and stores the policy as JSON. The
 * limit has a meaning only for a bounded policy, and the label, the encoding and the decoding all
 * follow that.
 */
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"

#include "platform/json/JsonRecordReader.h"

namespace quorrel {

FilesystemMetadataCaptureDisposition FilesystemMetadataCapturePolicy::uncapturedDisposition() const noexcept {
  switch (type) {
    case Type::disabled:
      return FilesystemMetadataCaptureDisposition::policyDisabled;
    case Type::bounded:
      // Looks at the limit alone, not at how many items were kept: bounded to 0 gives
      // budgetExceeded, bounded to 5 gives unavailable.
      return maximumItems <= 0 ? FilesystemMetadataCaptureDisposition::budgetExceeded
                               : FilesystemMetadataCaptureDisposition::unavailable;
    case Type::unbounded:
      break;
  }
  return FilesystemMetadataCaptureDisposition::unavailable;
}

nlohmann::json FilesystemMetadataCapturePolicy::toJson() const {
  nlohmann::json json{{"type", rawValue(type)}};
  // Leaving the limit out loses nothing for equality, which ignores it for the other types.
  if (type == Type::bounded) {
    json["maximumItems"] = maximumItems;
  }
  return json;
}

std::expected<FilesystemMetadataCapturePolicy, JsonDecodeError> FilesystemMetadataCapturePolicy::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  const auto type = fields.required<Type>("type");
  // Only a bounded policy reads its limit; the other types ignore the key.
  const auto maximumItems = type == Type::bounded ? fields.orDefault<std::int64_t>("maximumItems", 0) : 0;
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return FilesystemMetadataCapturePolicy{type, maximumItems};
}

}  // namespace quorrel
