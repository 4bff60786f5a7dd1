// The fastest walk this machine allows, for the scan to be measured against: lists every
// directory with getdents64 and stats every item with statx relative to its open directory, on N
// threads sharing a stack of open directories, and builds nothing. Prints one JSON line:
//   walk_limit ROOT [--threads N]   (default: one per core)
// Stays on the root's device, follows no symbolic link and counts the blocks of a file with several
// names once, as the scan does.
//
// To be a floor, no thread may wait while there is work it could take: a subdirectory goes to the
// stack as soon as its stat names it while a thread is idle, not once its parent's listing is
// done. Otherwise subdirectories go together after their parent, which takes the stack's lock
// once per directory. (Sharing one long directory's stats among threads was tried and cost more
// than it saved: threads naming items relative to one descriptor contend on it.)

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/json/JsonText.h"
#include "platform/process/DescriptorTable.h"

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
// Directories waiting on the stack, open, on the trees we measure; beyond it the table grows.
constexpr int kReservedDescriptors = 65536;

class DirectoryStack {
 public:
  explicit DirectoryStack(int root) : stack_{root}, pending_(1) {}

  void push(const std::vector<int>& directories) {
    {
      const std::lock_guard lock(mutex_);
      stack_.insert(stack_.end(), directories.begin(), directories.end());
      pending_ += directories.size();
    }
    if (directories.size() == 1) {
      changed_.notify_one();
    } else {
      changed_.notify_all();
    }
  }
  // A directory to list, or -1 once every directory was listed.
  int take() {
    std::unique_lock lock(mutex_);
    if (stack_.empty() && pending_ > 0) {
      idle_.fetch_add(1, std::memory_order_relaxed);
      changed_.wait(lock, [this] { return !stack_.empty() || pending_ == 0; });
      idle_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (stack_.empty()) {
      return -1;
    }
    const int directory = stack_.back();
    stack_.pop_back();
    return directory;
  }
  bool hasIdleThreads() const { return idle_.load(std::memory_order_relaxed) > 0; }
  void listed() {
    bool allDone = false;
    {
      const std::lock_guard lock(mutex_);
      allDone = --pending_ == 0;
    }
    if (allDone) {
      changed_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> stack_;
  std::size_t pending_;
  std::atomic<std::size_t> idle_{0};
};

struct WalkCounts {
  std::atomic<std::uint64_t> entries{0};
  std::atomic<std::uint64_t> blocks{0};
};

// The files with more than one link seen so far, by device and inode: as the scan does, a file
// reached by several names takes its blocks once. Such files are few, so one lock serves all.
class LinkedFiles {
 public:
  bool firstSight(const struct statx& record) {
    const std::lock_guard lock(mutex_);
    return seen_.emplace(makedev(record.stx_dev_major, record.stx_dev_minor), record.stx_ino).second;
  }

 private:
  std::mutex mutex_;
  std::set<std::pair<dev_t, std::uint64_t>> seen_;
};

void walkDirectories(DirectoryStack& stack, WalkCounts& counts, LinkedFiles& linked, dev_t rootDevice) {
  const std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  std::vector<int> found;
  std::uint64_t entries = 0;
  std::uint64_t blocks = 0;
  for (int directory; (directory = stack.take()) >= 0;) {
    for (;;) {
      const ssize_t length = getdents64(directory, buffer.get(), kBufferSize);
      if (length <= 0) {
        break;
      }
      for (ssize_t offset = 0; offset < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer.get() + offset);
        offset += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
          continue;
        }
        struct statx record {};
        if (statx(directory, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_NLINK | STATX_BLOCKS,
                  &record) != 0) {
          continue;
        }
        entries += 1;
        if (!S_ISREG(record.stx_mode) || record.stx_nlink < 2 || linked.firstSight(record)) {
          blocks += record.stx_blocks;
        }
        if (S_ISDIR(record.stx_mode) && makedev(record.stx_dev_major, record.stx_dev_minor) == rootDevice) {
          const int child = openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (child >= 0) {
            found.push_back(child);
            if (stack.hasIdleThreads()) {
              stack.push(found);
              found.clear();
            }
          }
        }
      }
    }
    close(directory);
    stack.push(found);
    found.clear();
    stack.listed();
  }
  counts.entries += entries;
  counts.blocks += blocks;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: walk_limit ROOT [--threads N]\n";
    return 2;
  }
  std::size_t threads = std::max(1U, std::thread::hardware_concurrency());
  for (int index = 2; index + 1 < argc; index += 2) {
    if (std::string(argv[index]) == "--threads") {
      threads = std::max(1, std::atoi(argv[index + 1]));
    }
  }
  // Open directories wait on the stack: allow as many as the system lets this process.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  // And grown to hold them now, while there is one thread: a table that grows under running
  // threads waits for all of them each time it doubles, which on a tree of many folders (/usr)
  // cost the walk more than its listing. The scan grows its table so too.
  quorrel::reserveDescriptorTable(kReservedDescriptors);
  const auto start = std::chrono::steady_clock::now();
  const int root = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat rootStat {};
  if (root < 0 || fstat(root, &rootStat) != 0) {
    std::cerr << "walk_limit: cannot open " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  DirectoryStack stack(root);
  WalkCounts counts;
  LinkedFiles linked;
  std::vector<std::thread> walkers;
  for (std::size_t index = 0; index < threads; ++index) {
    walkers.emplace_back([&] { walkDirectories(stack, counts, linked, rootStat.st_dev); });
  }
  for (std::thread& walker : walkers) {
    walker.join();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const nlohmann::json line{{"threads", threads},
                            {"entries", counts.entries.load()},
                            {"allocatedBytes", counts.blocks.load() * 512},
                            {"seconds", seconds}};
  std::cout << quorrel::jsonText(line) << std::endl;
  return 0;
}
