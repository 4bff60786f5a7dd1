#pragma once

#include <string>
#include <variant>

#include "Quorrel/actions/ActionMutationOutcome.h"

namespace quorrel {

// What a finished file action did; the case and its payload both count for equality.
struct ActionOutcome {
  struct Revealed {
    std::string target;
    friend bool operator==(const Revealed&, const Revealed&) = default;
  };
  struct MovedToTrash {
    ActionMutationOutcome mutation;
    friend bool operator==(const MovedToTrash&, const MovedToTrash&) = default;
  };
  struct Deleted {
    ActionMutationOutcome mutation;
    friend bool operator==(const Deleted&, const Deleted&) = default;
  };
  struct Compressed {
    std::string source;
    std::string archive;
    friend bool operator==(const Compressed&, const Compressed&) = default;
  };
  struct Restored {
    std::string from;  // the item in the Trash
    std::string to;    // its original place
    friend bool operator==(const Restored&, const Restored&) = default;
  };

  std::variant<Revealed, MovedToTrash, Deleted, Compressed, Restored> value;

  friend bool operator==(const ActionOutcome&, const ActionOutcome&) = default;
};

}  // namespace quorrel
