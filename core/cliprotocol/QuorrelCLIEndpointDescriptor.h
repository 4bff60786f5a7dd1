#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "platform/json/JsonReader.h"

namespace quorrel {

// The whole content of "cli-v1.json": where the running app listens and the per-launch secret
// every request must repeat. Decoding checks types only; QuorrelCLIEndpointFiles judges the values.
struct QuorrelCLIEndpointDescriptor {
  static constexpr std::int64_t currentVersion = 2;

  std::int64_t version = currentVersion;
  std::uint16_t port = 0;
  std::string authorization;
  std::optional<QuorrelCLIInstanceIdentity> instance;

  nlohmann::json toJson() const;
  static JsonResult<QuorrelCLIEndpointDescriptor> fromJson(const nlohmann::json& json);

  friend bool operator==(const QuorrelCLIEndpointDescriptor&, const QuorrelCLIEndpointDescriptor&) = default;
};

}  // namespace quorrel
