#pragma once

#include <vector>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootAuthorizationStatus.h"
#include "Quorrel/access/AuthorizedRootRecord.h"

namespace quorrel {

// The outcome of one pass over the stored grants.
struct AuthorizedRootResolutionPlan {
  std::vector<AuthorizedRootRecord> records;  // one per input record, by id, brought up to date
  std::vector<AuthorizedRoot> roots;          // of the records now valid or renewed, by id
  std::vector<AuthorizedRootAuthorizationStatus> statuses;  // one per record, by display id bytes
  friend bool operator==(const AuthorizedRootResolutionPlan&, const AuthorizedRootResolutionPlan&) = default;
};

}  // namespace quorrel
