#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace quorrel::testing {

inline constexpr std::int64_t kMiB = 1 << 20;

// Writes a file of `size` bytes that holds `dataBytes` bytes of 'x' at `dataOffset` and holes
// elsewhere, flushed to disk so that its extents have their final place.
inline void writeSparseFile(const std::string& path, std::int64_t size, std::int64_t dataOffset,
                            std::int64_t dataBytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  const std::string data(static_cast<std::size_t>(dataBytes), 'x');
  EXPECT_EQ(pwrite(fd, data.data(), data.size(), dataOffset), dataBytes);
  EXPECT_EQ(ftruncate(fd, size), 0);
  EXPECT_EQ(fsync(fd), 0);
  close(fd);
}

}  // namespace quorrel::testing
