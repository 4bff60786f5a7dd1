#pragma once

#include <string>
#include <variant>

#include "Quorrel/actions/ActionError.h"

namespace quorrel {

// Where moving a quarantined item back out left it.
struct QuarantineRestoration {
  // Back in its parent under a recovery name, or the parent itself now lies elsewhere: where it is.
  struct Recovered {
    std::string path;
    friend bool operator==(const Recovered&, const Recovered&) = default;
  };
  // Still in the quarantine folder, whose current path this is.
  struct Failed {
    std::string path;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  // Gone from the quarantine folder, or no longer the same item: the parent as last known.
  struct LocationUnknown {
    std::string path;
    friend bool operator==(const LocationUnknown&, const LocationUnknown&) = default;
  };
  // Back under its own name in its own parent.
  struct Original {
    friend bool operator==(const Original&, const Original&) = default;
  };

  std::variant<Recovered, Failed, LocationUnknown, Original> value;

  // The error a failed action reports after the rollback: where the item ended up, or `cause`
  // itself when it is back where it was.
  ActionError rollbackError(const std::string& originalPath, ActionError cause) const;

  friend bool operator==(const QuarantineRestoration&, const QuarantineRestoration&) = default;
};

}  // namespace quorrel
