#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Quorrel/savedscans/BaselineStore.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {

// A store in a folder of its own ("baselines" does not exist until something is made in it).
struct BaselineStoreFolder {
  TemporaryDirectory directory;
  BaselineStore store{directory / "baselines"};

  // The folder of `key`, created.
  std::string location(std::string_view key) const {
    const std::string folder = appendPathComponent(store.baseDirectory(), BaselineStore::locationDirectoryName(key));
    EXPECT_TRUE(createDirectories(folder, 0755));
    return folder;
  }

  // A starting-scan file of `key` created at `created`, of `size` bytes (sparse); its path.
  std::string baseline(std::string_view key, Timestamp created, std::int64_t size = 0) const {
    return file(appendPathComponent(location(key), BaselineStore::fileStamp(created) + ".qrbase"), size);
  }

  static std::string file(const std::string& path, std::int64_t size = 0) {
    std::ofstream{path, std::ios::binary};
    EXPECT_EQ(::truncate(path.c_str(), size), 0) << path;
    return path;
  }
};

inline Timestamp secondsSinceEpoch(std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); }

inline void setModificationTime(const std::string& path, Timestamp time) {
  const auto nanoseconds = time.time_since_epoch().count();
  const timespec stamp{static_cast<time_t>(nanoseconds / 1'000'000'000), static_cast<long>(nanoseconds % 1'000'000'000)};
  const timespec times[2] = {stamp, stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// The names in `folder`, sorted; none when it does not exist.
inline std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

inline std::vector<std::string> lastComponents(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  for (const std::string& path : paths) {
    names.emplace_back(lastPathComponent(path));
  }
  return names;
}

}  // namespace quorrel::testing
