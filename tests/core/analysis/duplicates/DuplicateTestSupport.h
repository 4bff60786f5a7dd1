#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "platform/crypto/Sha256.h"

namespace quorrel::testing {

inline constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
// A cancellation check that never asks a reader to stop.
inline const std::function<bool()> kRunning = [] { return false; };

// The observation the production metadata reader makes of `path` (by path, or beneath `root`).
inline DuplicatePathObservation observe(const std::string& path,
                                        const std::optional<std::string>& root = std::nullopt) {
  const LocalDuplicateFileMetadataReader reader;
  auto observation = root ? reader.metadataOfOpenFile(path, *root) : reader.metadata(path);
  EXPECT_TRUE(observation.has_value()) << path;
  return observation.value_or(DuplicatePathObservation{});
}

inline std::string hex(const Sha256::Digest& digest) {
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += fmt::format("{:02x}", byte);
  }
  return text;
}

// Moves the file's modification time one second on, which also moves its change time.
inline void touchLater(const std::string& path) {
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  const struct timespec times[2] = {status.st_atim, {status.st_mtim.tv_sec + 1, status.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

}  // namespace quorrel::testing
