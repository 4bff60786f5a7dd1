#pragma once

#include <cstdint>

namespace quorrel {

// Inputs a scan builder was given and left without effect, by reason. None of them is an error
// of the builder: paths outside the scan root, the root's own path where an item is expected,
// removals of items that are not there and completions of directories that are not found (or
// carry another identity) are ordinary answers, counted so that a scan's owner can see them.
struct ScanBuilderIgnoredInputCounts {
  std::uint64_t insertionsOutsideRoot = 0;
  std::uint64_t insertionsOfRoot = 0;
  std::uint64_t removalsOutsideRoot = 0;
  std::uint64_t removalsOfRoot = 0;
  std::uint64_t removalsOfMissingItems = 0;
  std::uint64_t completionsNotFound = 0;

  friend bool operator==(const ScanBuilderIgnoredInputCounts&, const ScanBuilderIgnoredInputCounts&) = default;
};

}  // namespace quorrel
