// The fastest walk this machine allows, for the scan to be measured against: lists every
// directory with getdents64 and stats every item with statx relative to its open directory, on N
// threads, and builds nothing. Prints one JSON line:
//   walk_limit ROOT [--threads N]   (default: one per core)
// Stays on the root's device and follows no symbolic link, as the scan does.
//
// To be a floor, no thread may wait while there is work it could take, and the threads must not
// slow each other down more than the work needs:
// - A subdirectory is opened by the thread that stats it and goes to the shared stack after every
//   slice of names (not once its parent is done), and at once while a thread is idle.
// - A long directory's names are stated slice by slice from a shared cursor; while threads are
//   idle, some open the directory again and take slices beside its lister, so one big directory
//   never leaves the others waiting. Each helper opens its own descriptor: threads that name items
//   relative to one descriptor all count references on it, which costs more than the open.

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
#include <string>
#include <thread>
#include <vector>

#include "platform/json/JsonText.h"

namespace {

constexpr std::size_t kReadBufferSize = 64 * 1024;
constexpr std::size_t kSliceNames = 64;
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names of one directory, each followed by a NUL, in slices of kSliceNames.
struct Names {
  std::string names;
  std::vector<std::size_t> sliceStarts;

  std::size_t sliceEnd(std::size_t slice) const {
    return slice + 1 < sliceStarts.size() ? sliceStarts[slice + 1] : names.size();
  }
};

// A directory of more than one slice, shared with helpers; closed with its last user.
struct Listing {
  Listing(int openDescriptor, Names listed) : descriptor(openDescriptor), names(std::move(listed)) {}
  ~Listing() { close(descriptor); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  const int descriptor;
  const Names names;
  std::atomic<std::size_t> nextSlice{0};
};

// An open directory to list, or a listing to help stat.
struct Job {
  int descriptor = -1;
  std::shared_ptr<Listing> listing;
};

class JobStack {
 public:
  explicit JobStack(Job root) : stack_{std::move(root)}, pending_(1) {}

  void push(std::vector<Job>& jobs) {
    if (jobs.empty()) {
      return;
    }
    {
      const std::lock_guard lock(mutex_);
      pending_ += jobs.size();
      stack_.insert(stack_.end(), std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    }
    if (jobs.size() == 1) {
      changed_.notify_one();
    } else {
      changed_.notify_all();
    }
    jobs.clear();
  }
  // False once every job was done.
  bool take(Job& job) {
    std::unique_lock lock(mutex_);
    if (stack_.empty() && pending_ > 0) {
      idle_ += 1;
      const auto start = std::chrono::steady_clock::now();
      changed_.wait(lock, [this] { return !stack_.empty() || pending_ == 0; });
      waited_ += std::chrono::steady_clock::now() - start;
      idle_ -= 1;
    }
    if (stack_.empty()) {
      return false;
    }
    job = std::move(stack_.back());
    stack_.pop_back();
    return true;
  }
  void done() {
    bool allDone = false;
    {
      const std::lock_guard lock(mutex_);
      allDone = --pending_ == 0;
    }
    if (allDone) {
      changed_.notify_all();
    }
  }
  std::size_t idleThreads() const { return idle_.load(std::memory_order_relaxed); }
  // How long threads waited for work, added up: near nothing on a floor, but for the end.
  double waitedSeconds() {
    const std::lock_guard lock(mutex_);
    return waited_.count();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Job> stack_;
  std::size_t pending_;
  std::atomic<std::size_t> idle_{0};
  std::chrono::duration<double> waited_{0};
};

struct WalkCounts {
  std::atomic<std::uint64_t> entries{0};
  std::atomic<std::uint64_t> blocks{0};
};

class Walker {
 public:
  Walker(JobStack& stack, dev_t rootDevice) : stack_(stack), rootDevice_(rootDevice), buffer_(new char[kReadBufferSize]) {}

  void run(WalkCounts& counts) {
    for (Job job; stack_.take(job);) {
      if (job.listing) {
        help(*job.listing);
      } else {
        list(job.descriptor);
      }
      job = Job{};  // lets go of the listing before the job counts as done
      stack_.done();
    }
    counts.entries += entries_;
    counts.blocks += blocks_;
  }

 private:
  void list(int descriptor) {
    read(descriptor);
    if (names_.sliceStarts.size() <= 1) {
      stat(descriptor, names_, 0, names_.names.size());
      stack_.push(found_);
      close(descriptor);
      return;
    }
    auto listing = std::make_shared<Listing>(descriptor, std::move(names_));
    names_ = Names{};
    // Helpers for the idle threads, at most one per slice left.
    const std::size_t helpers = std::min(stack_.idleThreads(), listing->names.sliceStarts.size() - 1);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
      found_.push_back(Job{-1, listing});
    }
    stack_.push(found_);
    statSlices(*listing, descriptor);
  }

  void read(int descriptor) {
    names_.names.clear();
    names_.sliceStarts.clear();
    std::size_t count = 0;
    for (;;) {
      const ssize_t length = getdents64(descriptor, buffer_.get(), kReadBufferSize);
      if (length <= 0) {
        return;
      }
      for (ssize_t offset = 0; offset < length;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer_.get() + offset);
        offset += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
          continue;
        }
        if (count++ % kSliceNames == 0) {
          names_.sliceStarts.push_back(names_.names.size());
        }
        names_.names.append(name, std::strlen(name) + 1);
      }
    }
  }

  void help(Listing& listing) {
    if (listing.nextSlice.load(std::memory_order_relaxed) >= listing.names.sliceStarts.size()) {
      return;  // every slice was taken meanwhile
    }
    const int descriptor = openat(listing.descriptor, ".", kDirectoryFlags);
    if (descriptor >= 0) {
      statSlices(listing, descriptor);
      close(descriptor);
    }
  }

  void statSlices(Listing& listing, int descriptor) {
    for (std::size_t slice; (slice = listing.nextSlice.fetch_add(1)) < listing.names.sliceStarts.size();) {
      stat(descriptor, listing.names, listing.names.sliceStarts[slice], listing.names.sliceEnd(slice));
      stack_.push(found_);
    }
  }

  void stat(int descriptor, const Names& names, std::size_t begin, std::size_t end) {
    for (std::size_t next = begin; next < end;) {
      const char* name = names.names.data() + next;
      next += std::strlen(name) + 1;
      struct statx record {};
      if (statx(descriptor, name, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BLOCKS, &record) != 0) {
        continue;
      }
      entries_ += 1;
      blocks_ += record.stx_blocks;
      if (S_ISDIR(record.stx_mode) && makedev(record.stx_dev_major, record.stx_dev_minor) == rootDevice_) {
        if (const int child = openat(descriptor, name, kDirectoryFlags); child >= 0) {
          found_.push_back(Job{child, nullptr});
          if (stack_.idleThreads() > 0) {
            stack_.push(found_);
          }
        }
      }
    }
  }

  JobStack& stack_;
  const dev_t rootDevice_;
  std::unique_ptr<char[]> buffer_;
  Names names_;  // of the directory being listed, kept for its buffers
  std::vector<Job> found_;  // subdirectories not yet on the stack
  std::uint64_t entries_ = 0;
  std::uint64_t blocks_ = 0;
};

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
  const auto start = std::chrono::steady_clock::now();
  const int root = open(argv[1], kDirectoryFlags);
  struct stat rootStat {};
  if (root < 0 || fstat(root, &rootStat) != 0) {
    std::cerr << "walk_limit: cannot open " << argv[1] << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  JobStack stack(Job{root, nullptr});
  WalkCounts counts;
  std::vector<std::thread> walkers;
  for (std::size_t index = 0; index < threads; ++index) {
    walkers.emplace_back([&] { Walker(stack, rootStat.st_dev).run(counts); });
  }
  for (std::thread& walker : walkers) {
    walker.join();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const nlohmann::json line{{"threads", threads},
                            {"entries", counts.entries.load()},
                            {"allocatedBytes", counts.blocks.load() * 512},
                            {"seconds", seconds},
                            {"waitedThreadSeconds", stack.waitedSeconds()}};
  std::cout << quorrel::jsonText(line) << std::endl;
  return 0;
}
