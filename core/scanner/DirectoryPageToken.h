#pragma once

#include <dirent.h>

#include <memory>
#include <mutex>
#include <string>

namespace quorrel {

// An open listing of one directory, positioned after the last entry handed out. Passing it back
// to a reader continues the listing; dropping it closes the directory.
class DirectoryPageToken {
 public:
  // Takes ownership of `stream`, the open listing of `directory`.
  DirectoryPageToken(std::string directory, DIR* stream);
  ~DirectoryPageToken();
  DirectoryPageToken(const DirectoryPageToken&) = delete;
  DirectoryPageToken& operator=(const DirectoryPageToken&) = delete;

  const std::string& directory() const { return directory_; }

  // The stream, for one page read at a time: an abandoned read may still be using it on its
  // retired worker when the token is passed again, so reads take this lock.
  std::unique_lock<std::mutex> lock() { return std::unique_lock(mutex_); }
  DIR* stream() const { return stream_; }

 private:
  const std::string directory_;
  std::mutex mutex_;
  DIR* const stream_;
};

}  // namespace quorrel
