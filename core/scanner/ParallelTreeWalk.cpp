#include "core/scanner/ParallelTreeWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <expected>
#include <limits>
#include <string_view>
#include <utility>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/DirectoryDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// An open directory that walkers share to open its subdirectories from; closed with its last user.
struct ParallelTreeWalk::OpenDirectory {
  OpenDirectory(int openedDescriptor, std::atomic<int>& walkOpenCount)
      : descriptor(openedDescriptor), openCount(walkOpenCount) {
    openCount.fetch_add(1, std::memory_order_relaxed);
  }
  ~OpenDirectory() {
    ::close(descriptor);
    openCount.fetch_sub(1, std::memory_order_relaxed);
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  const int descriptor;
  std::atomic<int>& openCount;
};

// A directory to walk or being walked. Kept small: a walk leaves thousands waiting, so one keeps
// only its name until a walker takes it and makes its path from its parent's; from then on its
// path and identity never change, and only its two counters are shared between walkers.
struct ParallelTreeWalk::Directory {
  std::shared_ptr<Directory> parent;  // nothing for the root
  std::string path;                 // only its name while it waits
  std::size_t childPathLength = 0;  // children's paths: this much of `path`, "/" and their names
  HardlinkID identity;  // device and inode from its lstat
  // Until its walker takes it: its own descriptor when the walker that listed it opened it, else
  // its parent's to open it from; neither to open it from the root.
  std::shared_ptr<OpenDirectory> descriptor;
  std::shared_ptr<OpenDirectory> parentDescriptor;
  // Itself and every tracked item below it found so far.
  std::atomic<std::int64_t> representedNodeCount{1};
  // Its own listing and every subdirectory not yet completed.
  std::atomic<std::int64_t> unfinishedParts{1};

  std::string_view name() const { return std::string_view(path).substr(parent->childPathLength + 1); }
};

namespace {

// Opens the directory at `relative` below `root` one component at a time, never through a
// symbolic link, and checks it is the one of identity `expected`.
std::expected<int, int> openBelowRoot(int root, std::string_view relative, const HardlinkID& expected) {
  int current = root;
  for (std::size_t start = 0;;) {
    const std::size_t slash = relative.find('/', start);
    const std::string component(relative.substr(start, slash - start));
    if (slash == std::string_view::npos) {
      std::expected<int, int> opened = openDirectoryAt(current, component.c_str(), expected);
      if (current != root) {
        ::close(current);
      }
      return opened;
    }
    const int next = ::openat(current, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    if (current != root) {
      ::close(current);
    }
    if (next < 0) {
      return std::unexpected(error);
    }
    current = next;
    start = slash + 1;
  }
}

void addCount(std::atomic<std::int64_t>& total, std::int64_t credit) {
  const std::int64_t before = total.fetch_add(credit, std::memory_order_relaxed);
  requireInvariant(before <= std::numeric_limits<std::int64_t>::max() - credit,
                   "a represented-node count overflowed");
}

}  // namespace

// One walker's state: its page, and what waits for that page to be sent.
class ParallelTreeWalk::Walker {
 public:
  Walker(ParallelTreeWalk& walk, WalkHandover& handover, std::size_t index)
      : walk_(walk),
        handover_(handover),
        progress_(handover.progress),
        index_(index),
        page_(handover.takeSparePage()),
        readBuffer_(new char[directoryReadBufferSize]) {}

  void walk();

 private:
  // Counts to add to a directory once a page was sent, finishing one of its parts.
  struct Settle {
    std::shared_ptr<Directory> directory;
    std::int64_t credit = 0;
  };

  void list(const std::shared_ptr<Directory>& directory);
  static void makePath(Directory& directory);
  std::expected<std::shared_ptr<OpenDirectory>, int> open(Directory& directory);
  void visit(const std::shared_ptr<Directory>& directory, int descriptor, unsigned char type, const char* name,
             const std::shared_ptr<OpenDirectory>& shared, std::int64_t& credit);
  void finishListing(const std::shared_ptr<Directory>& directory, std::int64_t credit);
  void settle(const Settle& due);
  bool send();
  bool sendPage();
  bool drain();
  bool makeRoom() { return page_->hasRoomForAnItem() || sendPage(); }
  bool isBeingWalked(const Directory& directory, const HardlinkID& identity) const;

  ParallelTreeWalk& walk_;
  WalkHandover& handover_;
  WalkProgress& progress_;
  const std::size_t index_;  // its slot in progress_
  std::unique_ptr<WalkPage> page_;
  // Subdirectories whose entries are in page_: they go on the stack once it was sent.
  std::vector<std::shared_ptr<Directory>> toPush_;
  // Parts finished by steps in page_.
  std::vector<Settle> waiting_;
  std::vector<Settle> due_;
  std::string names_;
  std::string path_;
  std::unique_ptr<char[]> readBuffer_;
};

void ParallelTreeWalk::Walker::walk() {
  for (;;) {
    std::shared_ptr<Directory> directory = walk_.tryTake();
    if (!directory) {
      // Nothing to do: first hand over what waits in the page, which may give work.
      if (!drain()) {
        return;
      }
      directory = walk_.take();
      if (!directory) {
        return;
      }
    }
    list(directory);
    if (progress_.isAbandoned()) {
      return;
    }
    if (walk_.hasIdleWalkers() && !sendPage()) {
      return;
    }
  }
}

void ParallelTreeWalk::Walker::list(const std::shared_ptr<Directory>& directory) {
  if (!makeRoom()) {
    return;
  }
  if (directory->parent) {
    makePath(*directory);
  }
  const std::expected<std::shared_ptr<OpenDirectory>, int> opened = open(*directory);
  if (!opened) {
    // Reported, then completed as a directory that is not walked.
    page_->addIssue(directory->path, opened.error());
    progress_.note(index_);
    return finishListing(directory, 0);
  }
  const int descriptor = (*opened)->descriptor;
  if (directory->parent) {
    walk_.folderWillBeListed(directory->path, descriptor);
  }
  names_.clear();
  if (const int error = readDirectoryNames(descriptor, names_, readBuffer_.get(), progress_, index_)) {
    page_->addIssue(directory->path, error);
  }
  // Shared with the subdirectories while few descriptors are open; else they open from the root.
  const std::shared_ptr<OpenDirectory> shared = walk_.mayKeepDescriptors() ? *opened : nullptr;
  std::int64_t credit = 0;
  path_.assign(directory->path, 0, directory->childPathLength);
  path_ += '/';
  const std::size_t prefixLength = path_.size();
  for (std::size_t next = 0; next < names_.size();) {
    if (progress_.isAbandoned() || !makeRoom()) {
      return;
    }
    const auto type = static_cast<unsigned char>(names_[next]);
    const char* name = names_.data() + next + 1;
    const std::size_t nameLength = std::strlen(name);
    next += nameLength + 2;
    path_.resize(prefixLength);
    path_.append(name, nameLength);
    visit(directory, descriptor, type, name, shared, credit);
    progress_.note(index_);
  }
  finishListing(directory, credit);
}

void ParallelTreeWalk::Walker::makePath(Directory& directory) {
  const Directory& parent = *directory.parent;
  std::string path;
  path.reserve(parent.childPathLength + 1 + directory.path.size());
  path.append(parent.path, 0, parent.childPathLength);
  path += '/';
  path += directory.path;
  directory.path = std::move(path);
  directory.childPathLength = directory.path.size();
}

std::expected<std::shared_ptr<ParallelTreeWalk::OpenDirectory>, int> ParallelTreeWalk::Walker::open(
    Directory& directory) {
  std::expected<int, int> opened = std::unexpected(EBADF);
  if (directory.descriptor) {
    return std::exchange(directory.descriptor, nullptr);
  }
  if (!directory.parent) {
    if (std::shared_ptr<OpenDirectory> root = walk_.rootDirectory()) {
      return root;
    }
  } else if (std::shared_ptr<OpenDirectory> parent = std::exchange(directory.parentDescriptor, nullptr)) {
    opened = openDirectoryAt(parent->descriptor, std::string(directory.name()).c_str(), directory.identity);
  } else if (std::shared_ptr<OpenDirectory> root = walk_.rootDirectory()) {
    const std::size_t rootLength = childPathPrefixLength(walk_.rootPath_);
    opened = openBelowRoot(root->descriptor, std::string_view(directory.path).substr(rootLength + 1),
                           directory.identity);
  }
  if (!opened) {
    return std::unexpected(opened.error());
  }
  return std::make_shared<OpenDirectory>(*opened, walk_.openDescriptors_);
}

void ParallelTreeWalk::Walker::visit(const std::shared_ptr<Directory>& directory, int descriptor,
                                     unsigned char type, const char* name,
                                     const std::shared_ptr<OpenDirectory>& shared, std::int64_t& credit) {
  struct stat statBuffer;
  // What the listing calls a directory is opened first and described by its descriptor: two calls
  // where an lstat, an open and a check that both found the same item take three. When that open
  // fails (no directory any more, a link now, another mount, no permission, no descriptor left…) the lstat looks
  // at the entry and its walker opens it later, which reports it as it always did.
  std::shared_ptr<OpenDirectory> opened;
  if (type == DT_DIR && walk_.mayKeepDescriptors()) {
    if (const int child = openDirectoryEntry(descriptor, name, statBuffer); child >= 0) {
      opened = std::make_shared<OpenDirectory>(child, walk_.openDescriptors_);
    }
  }
  if (!opened && ::fstatat(descriptor, name, &statBuffer, AT_SYMLINK_NOFOLLOW) != 0) {
    page_->addUnstattableEntry(path_, errno);
    return;
  }
  const bool isDirectory = S_ISDIR(statBuffer.st_mode);
  if (isDirectory && isBeingWalked(*directory, HardlinkID::fromStat(statBuffer))) {
    page_->addIssue(path_, ELOOP);
    return;
  }
  const EntrySettlement settlement = walk_.settlePolicy_(path_, statBuffer);
  page_->addEntry(path_, statBuffer, settlement);
  if (isDirectory && settlement.descend) {
    requireInvariant(settlement.tracksCompletion, "an entry was descended without tracking its completion");
    if (statBuffer.st_dev == walk_.rootStat_.st_dev) {
      // Counted when it completes, with everything below it.
      auto child = std::make_shared<Directory>();
      child->parent = directory;
      child->path = name;  // its path is made when it is taken
      child->identity = HardlinkID::fromStat(statBuffer);
      child->descriptor = std::move(opened);
      child->parentDescriptor = child->descriptor ? nullptr : shared;
      directory->unfinishedParts.fetch_add(1, std::memory_order_relaxed);
      toPush_.push_back(std::move(child));
      return;
    }
  }
  if (!settlement.tracksCompletion) {
    return;
  }
  credit += 1;
  if (isDirectory) {
    page_->addCompletion(path_, HardlinkID::fromStat(statBuffer), 1);
  } else if (settlement.filesystemIdentity) {
    page_->addCompletion(path_, *settlement.filesystemIdentity, 1);
  }
}

void ParallelTreeWalk::Walker::finishListing(const std::shared_ptr<Directory>& directory, std::int64_t credit) {
  if (page_->size() == 0) {
    settle({directory, credit});  // every step of its listing was sent already
  } else {
    waiting_.push_back({directory, credit});
  }
}

void ParallelTreeWalk::Walker::settle(const Settle& due) {
  Directory& directory = *due.directory;
  addCount(directory.representedNodeCount, due.credit);
  if (directory.unfinishedParts.fetch_sub(1, std::memory_order_acq_rel) != 1) {
    return;
  }
  if (!directory.parent) {
    page_->addFinished();
    walk_.close();
    return;
  }
  // The last part: every other part's count was added before its part was finished.
  const std::int64_t total = directory.representedNodeCount.load(std::memory_order_relaxed);
  page_->addCompletion(directory.path, directory.identity, total);
  waiting_.push_back({directory.parent, total});
}

bool ParallelTreeWalk::Walker::send() {
  if (!handover_.pages.send(std::move(page_))) {
    return false;
  }
  page_ = handover_.takeSparePage();
  walk_.push(toPush_);
  due_.insert(due_.end(), waiting_.begin(), waiting_.end());
  waiting_.clear();
  return true;
}

// Sends the page, then finishes the parts its steps finished; the completions that gives go into
// the next page.
bool ParallelTreeWalk::Walker::sendPage() {
  if (page_->size() > 0 && !send()) {
    return false;
  }
  for (std::size_t index = 0; index < due_.size(); ++index) {
    if (!page_->hasRoomForAnItem() && !send()) {
      return false;
    }
    settle(due_[index]);
  }
  due_.clear();
  return true;
}

bool ParallelTreeWalk::Walker::drain() {
  while (page_->size() > 0 || !waiting_.empty()) {
    if (!sendPage()) {
      return false;
    }
  }
  return true;
}

bool ParallelTreeWalk::Walker::isBeingWalked(const Directory& directory, const HardlinkID& identity) const {
  for (const Directory* ancestor = &directory; ancestor; ancestor = ancestor->parent.get()) {
    if (ancestor->identity == identity) {
      return true;
    }
  }
  return false;
}

int ParallelTreeWalk::sharedDescriptorLimitFor(std::uint64_t openFileLimit) {
  constexpr std::uint64_t fewest = 256;
  constexpr std::uint64_t most = 4096;
  return static_cast<int>(std::clamp<std::uint64_t>(openFileLimit / 4, fewest, most));
}

int ParallelTreeWalk::defaultSharedDescriptorLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return sharedDescriptorLimitFor(0);
  }
  return sharedDescriptorLimitFor(limit.rlim_cur == RLIM_INFINITY ? std::numeric_limits<std::uint64_t>::max()
                                                                   : limit.rlim_cur);
}

std::unique_ptr<ParallelTreeWalk> ParallelTreeWalk::open(std::string rootPath, EntrySettlePolicy settlePolicy,
                                                         std::size_t walkers, int sharedDescriptorLimit) {
  if (rootPath.empty() || hasEmbeddedNul(rootPath)) {
    return nullptr;
  }
  auto walk = std::unique_ptr<ParallelTreeWalk>(
      new ParallelTreeWalk(std::move(rootPath), std::move(settlePolicy), std::max<std::size_t>(walkers, 1),
                           sharedDescriptorLimit));
  walk->lookAtRoot();
  return walk;
}

ParallelTreeWalk::ParallelTreeWalk(std::string rootPath, EntrySettlePolicy settlePolicy, std::size_t walkers,
                                   int sharedDescriptorLimit)
    : rootPath_(std::move(rootPath)),
      settlePolicy_(std::move(settlePolicy)),
      walkers_(walkers),
      sharedDescriptorLimit_(sharedDescriptorLimit) {}

ParallelTreeWalk::~ParallelTreeWalk() = default;

void ParallelTreeWalk::lookAtRoot() {
  int descriptor = -1;
  if (::lstat(rootPath_.c_str(), &rootStat_) != 0) {
    rootError_ = errno;
  } else if (S_ISDIR(rootStat_.st_mode)) {
    const std::expected<int, int> opened = openDirectoryAt(AT_FDCWD, rootPath_.c_str(), HardlinkID::fromStat(rootStat_));
    descriptor = opened.value_or(-1);
    rootError_ = opened ? 0 : opened.error();
  }
  if (descriptor < 0) {
    loneRootPending_ = true;
    closed_ = true;
    return;
  }
  root_ = std::make_shared<OpenDirectory>(descriptor, openDescriptors_);
  auto root = std::make_shared<Directory>();
  root->path = rootPath_;
  root->childPathLength = childPathPrefixLength(rootPath_);
  root->identity = HardlinkID::fromStat(rootStat_);
  stack_.push_back(std::move(root));
}

void ParallelTreeWalk::run(WalkHandover& handover) {
  const std::size_t index = walkerStarted();
  requireInvariant(index < handover.progress.walkers(), "more walkers ran than their progress has slots for");
  if (loneRootPending_.exchange(false)) {
    // A root that is missing, unreadable or no directory: what was found, then the end.
    std::unique_ptr<WalkPage> page = handover.takeSparePage();
    if (rootError_ != 0) {
      page->addIssue(rootPath_, rootError_);
    }
    page->addFinished();
    handover.pages.send(std::move(page));
  } else {
    Walker(*this, handover, index).walk();
  }
  walkerEnded();
}

void ParallelTreeWalk::abandon() { close(); }

void ParallelTreeWalk::push(std::vector<std::shared_ptr<Directory>>& directories) {
  if (directories.empty()) {
    return;
  }
  const std::size_t count = directories.size();
  {
    const std::lock_guard lock(mutex_);
    stack_.insert(stack_.end(), std::make_move_iterator(directories.begin()),
                  std::make_move_iterator(directories.end()));
  }
  directories.clear();
  if (count == 1) {
    changed_.notify_one();
  } else {
    changed_.notify_all();
  }
}

std::shared_ptr<ParallelTreeWalk::Directory> ParallelTreeWalk::tryTake() {
  const std::lock_guard lock(mutex_);
  if (closed_ || stack_.empty()) {
    return nullptr;
  }
  std::shared_ptr<Directory> directory = std::move(stack_.back());
  stack_.pop_back();
  return directory;
}

std::shared_ptr<ParallelTreeWalk::Directory> ParallelTreeWalk::take() {
  std::unique_lock lock(mutex_);
  idleWalkers_.fetch_add(1, std::memory_order_relaxed);
  changed_.wait(lock, [this] { return closed_ || !stack_.empty(); });
  idleWalkers_.fetch_sub(1, std::memory_order_relaxed);
  if (closed_) {
    return nullptr;
  }
  std::shared_ptr<Directory> directory = std::move(stack_.back());
  stack_.pop_back();
  return directory;
}

void ParallelTreeWalk::close() {
  // Closed when these go out of scope, outside the lock.
  std::shared_ptr<OpenDirectory> root;
  std::vector<std::shared_ptr<Directory>> left;
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    if (runningWalkers_ == 0) {  // abandoned with no walker left to close up
      root = std::move(root_);
      left = std::move(stack_);
    }
  }
  changed_.notify_all();
}

std::shared_ptr<ParallelTreeWalk::OpenDirectory> ParallelTreeWalk::rootDirectory() const {
  const std::lock_guard lock(mutex_);
  return root_;
}

std::size_t ParallelTreeWalk::walkerStarted() {
  const std::lock_guard lock(mutex_);
  runningWalkers_ += 1;
  return startedWalkers_++;
}

void ParallelTreeWalk::walkerEnded() {
  // Closed when these go out of scope, outside the lock.
  std::shared_ptr<OpenDirectory> root;
  std::vector<std::shared_ptr<Directory>> left;
  {
    const std::lock_guard lock(mutex_);
    runningWalkers_ -= 1;
    if (runningWalkers_ > 0 || !closed_) {
      return;
    }
    // The last walker closes what is still open, on its own thread, before its permit goes back.
    root = std::move(root_);
    left = std::move(stack_);
  }
}

}  // namespace quorrel
