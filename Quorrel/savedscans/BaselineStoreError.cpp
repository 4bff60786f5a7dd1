/*
 * Turns the payload of a store error into a sentence for people: the variant is visited with one
 * overload per alternative, where the limit cases quote the refused value and a file-system error
 * supplies its own message.
 */
#include "Quorrel/savedscans/BaselineStoreError.h"

#include <fmt/format.h>

namespace quorrel {
namespace {

// A new alternative in Payload needs an overload here, or std::visit in message() no longer
// compiles.
struct StoreErrorSentence {
  std::string operator()(const BaselineStoreError::InvalidRetentionLimit& error) const {
    return fmt::format("Starting scans cannot be kept {} per location; keep at least one.", error.keepCount);
  }
  std::string operator()(const BaselineStoreError::InvalidStorageBudget& error) const {
    return fmt::format("A storage limit of {} bytes for starting scans is too small.", error.bytes);
  }
  std::string operator()(const BaselineStoreError::InvalidMaximumAge& error) const {
    return fmt::format("A maximum age of {} seconds for starting scans is negative.", error.seconds);
  }
  std::string operator()(const BaselineStoreError::InvalidGlobalFileCount& error) const {
    return fmt::format("Starting scans cannot be limited to {} files; allow at least one.", error.limit);
  }
  std::string operator()(const FileError& error) const { return error.message(); }
};

}  // namespace

std::string BaselineStoreError::message() const { return std::visit(StoreErrorSentence{}, payload); }

}  // namespace quorrel
