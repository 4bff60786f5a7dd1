/*
 * Writes one component's memory figures as a flat JSON object and reads them back, with a single
 * key that may be missing.
 */
#include "core/cliprotocol/QuorrelCLIViewerPresentationComponent.h"

#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIViewerPresentationComponent::toJson() const {
  nlohmann::json json;
  json["kind"] = kind;
  json["allocationCount"] = allocationCount;
  json["elementCount"] = elementCount;
  json["logicalStringUTF8Bytes"] = logicalStringUTF8Bytes;
  // An absent count leaves the key out, while a count of 0 is written as 0, so the two stay
  // distinct after a round trip.
  setIfPresent(json, "sharedCoreStringUTF8Bytes", sharedCoreStringUTF8Bytes);
  json["exactKnownBitmapBackingBytes"] = exactKnownBitmapBackingBytes;
  json["estimatedRetainedBytes"] = estimatedRetainedBytes;
  // An empty list becomes an empty array, so the key that fromJson requires is still there.
  json["evidence"] = evidence;
  return json;
}

JsonResult<QuorrelCLIViewerPresentationComponent> QuorrelCLIViewerPresentationComponent::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // C++ wants designated initialisers in declaration order, so moving a field in the struct means
  // moving its line here as well.
  QuorrelCLIViewerPresentationComponent component{
      .kind = fields.required<std::string>("kind"),
      .allocationCount = fields.required<std::uint64_t>("allocationCount"),
      .elementCount = fields.required<std::uint64_t>("elementCount"),
      .logicalStringUTF8Bytes = fields.required<std::uint64_t>("logicalStringUTF8Bytes"),
      .sharedCoreStringUTF8Bytes = fields.optional<std::uint64_t>("sharedCoreStringUTF8Bytes"),
      .exactKnownBitmapBackingBytes = fields.required<std::uint64_t>("exactKnownBitmapBackingBytes"),
      .estimatedRetainedBytes = fields.required<std::uint64_t>("estimatedRetainedBytes"),
      .evidence = fields.required<std::vector<std::string>>("evidence"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return component;
}

}  // namespace quorrel
