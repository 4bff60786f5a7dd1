#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Which launch of the app wrote the endpoint descriptor and answered a reply.
struct QuorrelCLIInstanceIdentity {
  std::string instanceID;  // a UUID, fresh per launch
  std::int32_t processID = 0;
  double startedAtUnixSeconds = 0;

  // A new identity for this process, started at `startedAt`.
  static QuorrelCLIInstanceIdentity startingAt(Timestamp startedAt);

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIInstanceIdentity> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIInstanceIdentity&, const QuorrelCLIInstanceIdentity&) = default;
};

}  // namespace quorrel
