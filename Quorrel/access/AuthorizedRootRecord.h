#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootResolutionState.h"
#include "platform/json/JsonReader.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The stored form of one grant.
struct AuthorizedRootRecord {
  AuthorizedRoot::ID id;
  std::string displayName;
  std::optional<std::string> resourceIdentity;
  std::string bookmark;  // the opaque bookmark bytes
  AuthorizedRootResolutionState resolutionState = AuthorizedRootResolutionState::valid;
  Uuid displayID;  // the identity under which the grant is listed to the user

  // One object of the stored array: the bookmark in base64, the identity left out when absent,
  // the name in its lossless file-name form (a folder's name need not be UTF-8).
  nlohmann::json toJson() const;
  // An absent or null state reads as `valid`, an absent or null display id as a fresh UUID;
  // an unknown state, a malformed UUID or base64 text fails.
  static JsonResult<AuthorizedRootRecord> fromJson(const nlohmann::json& json);

  friend bool operator==(const AuthorizedRootRecord&, const AuthorizedRootRecord&) = default;
};

}  // namespace quorrel
