#pragma once

#include <string>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootResolutionState.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// One stored grant as menus and settings list it.
struct AuthorizedRootAuthorizationStatus {
  Uuid id;  // the grant's display id
  std::string displayName;
  AuthorizedRootResolutionState state = AuthorizedRootResolutionState::valid;
  AuthorizedRoot::ID authorizationID;

  friend bool operator==(const AuthorizedRootAuthorizationStatus&, const AuthorizedRootAuthorizationStatus&) = default;
};

}  // namespace quorrel
