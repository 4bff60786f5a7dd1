#pragma once

#include "core/coverage/CompletenessBinding.h"

namespace quorrel {

// A piece of evidence (a coverage snapshot, a metadata coverage, ...) together with the binding
// under which it was observed; adapters refuse evidence of another binding.
template <typename Value>
struct CompletenessBoundEvidence {
  CompletenessBinding binding;
  Value value;
};

}  // namespace quorrel
