/*
 * Turns the buffer counters into a JSON object and back, under the same six keys in both
 * directions. Decoding fills a local value field by field and returns it only once each key has
 * been read, so a caller gets either a whole set of counters or the first error met.
 */
#include "core/scanner/ScanEventBufferMetrics.h"

#include "platform/json/JsonReader.h"

namespace quorrel {

nlohmann::json ScanEventBufferMetrics::toJson() const {
  return {
      {"capacity", capacity},
      {"currentDepth", currentDepth},
      {"peakDepth", peakDepth},
      {"currentWaitingProducerCount", currentWaitingProducerCount},
      {"peakWaitingProducerCount", peakWaitingProducerCount},
      {"backpressureCount", backpressureCount},
  };
}

std::expected<ScanEventBufferMetrics, JsonDecodeError> ScanEventBufferMetrics::fromJson(const nlohmann::json& json) {
  const auto object = JsonObjectReader::of(json);
  if (!object) {
    return std::unexpected(object.error());
  }
  ScanEventBufferMetrics metrics;
  // Each pair joins a key to the address of its member, so the loop writes straight into
  // `metrics`. The list order decides which error is returned when several fields are bad.
  for (auto [key, field] : {std::pair{"capacity", &metrics.capacity},
                            std::pair{"currentDepth", &metrics.currentDepth},
                            std::pair{"peakDepth", &metrics.peakDepth},
                            std::pair{"currentWaitingProducerCount", &metrics.currentWaitingProducerCount},
                            std::pair{"peakWaitingProducerCount", &metrics.peakWaitingProducerCount}}) {
    const auto value = object->required(key, decodeJsonInt64);
    if (!value) {
      return std::unexpected(value.error());
    }
    *field = *value;
  }
  // Kept out of the loop because this count goes through the unsigned decoder, while the loop
  // applies decodeJsonInt64 to its entries.
  const auto backpressureCount = object->required("backpressureCount", decodeJsonUInt64);
  if (!backpressureCount) {
    return std::unexpected(backpressureCount.error());
  }
  metrics.backpressureCount = *backpressureCount;
  return metrics;
}

}  // namespace quorrel
