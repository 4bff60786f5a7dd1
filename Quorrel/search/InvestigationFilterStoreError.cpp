/*
 * Pairs an error code with the sentence the user reads, filling in the numbers of the given limits
 * where the sentence quotes one.
 */
#include "Quorrel/search/InvestigationFilterStoreError.h"

#include <fmt/format.h>

namespace quorrel {

InvestigationFilterStoreError InvestigationFilterStoreError::make(InvestigationFilterStoreErrorCode code,
                                                                  const InvestigationFilterStoreLimits& limits) {
  using Code = InvestigationFilterStoreErrorCode;
  switch (code) {
    case Code::emptyName:
      return {code, "Enter a name for the saved filter."};
    case Code::nameTooLong:
      // The number comes from the caller's limits, so text and check agree when both use the same
      // ones: the default `nameLength` gives "at most 80 characters".
      return {code, fmt::format("Saved filter names can contain at most {} characters.", limits.nameLength)};
    case Code::duplicateName:
      return {code, "A saved filter already uses that name."};
    case Code::savedFilterNotFound:
      return {code, "The saved filter no longer exists."};
    case Code::savedFilterLimitReached:
      return {code, fmt::format("At most {} saved filters can be kept.", limits.savedCount)};
    case Code::identifierGenerationFailed:
      return {code, "A unique identifier for the saved filter could not be created."};
    case Code::invalidFilter:
      return {code, "The investigation filter is invalid."};
    case Code::recordTooLarge:
      return {code, "The filter is too large to save in preferences."};
    case Code::payloadTooLarge:
      return {code, "Saved investigations have reached the local storage limit."};
    case Code::encodingFailed:
      return {code, "The saved filter could not be encoded."};
  }
  // Each case above returns, so this is reached only by a value without a case; a code added to
  // the enum but not here would carry an empty message.
  return {code, {}};
}

}  // namespace quorrel
