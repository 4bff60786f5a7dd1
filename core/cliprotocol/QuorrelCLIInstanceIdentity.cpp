/*
 * Makes the identity of the running process and carries it through JSON, where all three members
 * are required.
 */
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"

#include <unistd.h>

#include <chrono>

#include "platform/json/JsonRecordReader.h"
#include "platform/random/Uuid.h"

namespace quorrel {

QuorrelCLIInstanceIdentity QuorrelCLIInstanceIdentity::startingAt(Timestamp startedAt) {
  using Seconds = std::chrono::duration<double>;
  // Counting in double keeps the fraction: 1.5 seconds after the clock's epoch stays 1.5, where a
  // whole-second count would give 1. The random UUID tells launches apart even when the system
  // reuses a process ID.
  return {Uuid::random().text(), static_cast<std::int32_t>(::getpid()),
          std::chrono::duration_cast<Seconds>(startedAt.time_since_epoch()).count()};
}

nlohmann::json QuorrelCLIInstanceIdentity::toJson() const {
  nlohmann::json json;
  json["instanceID"] = instanceID;
  json["processID"] = processID;
  json["startedAtUnixSeconds"] = startedAtUnixSeconds;
  return json;
}

JsonResult<QuorrelCLIInstanceIdentity> QuorrelCLIInstanceIdentity::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIInstanceIdentity identity{
      .instanceID = fields.required<std::string>("instanceID"),
      .processID = fields.required<std::int32_t>("processID"),
      .startedAtUnixSeconds = fields.required<double>("startedAtUnixSeconds"),
  };
  // One check covers all three reads above.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return identity;
}

}  // namespace quorrel
