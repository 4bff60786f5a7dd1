/*
 * Formats group identifiers; six digits is a minimum, so rank 1234567 gives "duplicate-1234567",
 * uncut.
 */
#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"

#include <fmt/format.h>

namespace quorrel {

std::string VerifiedDuplicateGroup::identifier(std::int64_t rank) { return fmt::format("duplicate-{:06d}", rank); }

}  // namespace quorrel
