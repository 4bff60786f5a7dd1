/*
 * Creates access check observations and converts them to and from JSON. make puts the two dates in
 * order, while fromJson fills the members directly, so only observations from make are sure to end
 * no earlier than they start.
 */
#include "core/coverage/ScanAccessCheckObservation.h"

#include <algorithm>

#include "platform/format/DateText.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {

ScanAccessCheckObservation ScanAccessCheckObservation::make(Uuid id, std::string path, ScanAccessCheckKind kind,
                                                            ScanAccessCheckOutcome outcome, Timestamp startedAt,
                                                            Timestamp endedAt) {
  // An end before the start, as when the clock is set back, is raised to the start: 10 s and 8 s
  // are kept as 10 s and 10 s, a zero duration instead of a negative one.
  return {id, std::move(path), kind, outcome, startedAt, std::max(startedAt, endedAt)};
}

nlohmann::json ScanAccessCheckObservation::toJson() const {
  nlohmann::json json{
      {"id", id.text()},
      {"kind", rawValue(kind)},
      {"outcome", rawValue(outcome)},
      {"startedAt", formatDate(startedAt)},
      {"endedAt", formatDate(endedAt)},
  };
  // A POSIX path need not be valid UTF-8, which nlohmann's dump refuses by default, so the path is
  // left to the file-name helper.
  writeFileName(json, "path", path);
  return json;
}

std::expected<ScanAccessCheckObservation, JsonDecodeError> ScanAccessCheckObservation::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The values must follow the members' declaration order. All six are read before the failure
  // test, so the observation must not be used until failed() has been checked.
  ScanAccessCheckObservation observation{fields.required<Uuid>("id"),
                                         fields.fileName("path"),
                                         fields.required<ScanAccessCheckKind>("kind"),
                                         fields.required<ScanAccessCheckOutcome>("outcome"),
                                         fields.required<Timestamp>("startedAt"),
                                         fields.required<Timestamp>("endedAt")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return observation;
}

}  // namespace quorrel
