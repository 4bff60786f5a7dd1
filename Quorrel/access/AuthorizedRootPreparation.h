#pragma once

#include <optional>
#include <string>
#include <variant>

#include "Quorrel/access/FilesystemAccessError.h"

namespace quorrel {

// A freshly chosen folder or volume, ready to be stored as a grant.
struct AuthorizedRootPreparedAuthorization {
  std::string url;  // standardised
  std::string bookmark;
  std::optional<std::string> resourceIdentity;
  std::optional<std::string> displayName;
  friend bool operator==(const AuthorizedRootPreparedAuthorization&, const AuthorizedRootPreparedAuthorization&) = default;
};

// What preparing a grant gave: the prepared grant, or why there is none.
using AuthorizedRootPreparationResult = std::variant<AuthorizedRootPreparedAuthorization, FilesystemAccessError>;

}  // namespace quorrel
