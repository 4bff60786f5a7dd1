/*
 * Turns buffer metrics into a JSON object and back, with one key per field, so that a value
 * written by toJson reads back equal.
 */
#include "core/scanner/records/ScanEventBufferMetrics.h"

#include "platform/json/JsonRecordReader.h"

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
  JsonRecordReader fields(json);
  // The values fill the struct by position, in its order of declaration. Two swapped lines of the
  // same integer type would still compile and mix up the figures.
  const ScanEventBufferMetrics metrics{fields.required<std::int64_t>("capacity"),
                                       fields.required<std::int64_t>("currentDepth"),
                                       fields.required<std::int64_t>("peakDepth"),
                                       fields.required<std::int64_t>("currentWaitingProducerCount"),
                                       fields.required<std::int64_t>("peakWaitingProducerCount"),
                                       fields.required<std::uint64_t>("backpressureCount")};
  // Asked once, after all six reads: a failed read yields the reader's error and no partly filled
  // metrics.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return metrics;
}

}  // namespace quorrel
