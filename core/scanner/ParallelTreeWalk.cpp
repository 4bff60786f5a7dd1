#include "core/scanner/ParallelTreeWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <expected>
#include <limits>
#include <new>
#include <string_view>
#include <utility>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/DirectoryDescriptor.h"
#include "core/scanner/DirectoryListing.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"
#include "platform/process/DescriptorTable.h"

namespace quorrel {

// Blocks of directories a walker freed, kept for the next ones it makes: walkers run without a
// heap cache, so each allocation and each free would take a lock of the heap, one that the walker
// which made the directory (often another) shares. Kept by size, and few: what they hold is held
// through the scan.
class ParallelTreeWalk::SpareBlocks {
 public:
  SpareBlocks() = default;
  ~SpareBlocks() {
    for (std::size_t index = 0; index < kept_.size(); ++index) {
      while (Link* link = kept_[index]) {
        kept_[index] = link->next;
        ::operator delete(link, index * step);
      }
    }
  }
  SpareBlocks(const SpareBlocks&) = delete;
  SpareBlocks& operator=(const SpareBlocks&) = delete;

  struct Block {
    void* start = nullptr;
    std::size_t size = 0;
  };
  // The smallest kept block of at least `size` bytes (a multiple of `step`), or nothing. Larger
  // ones serve too: paths' lengths spread over many sizes, and few blocks are kept.
  Block take(std::size_t size) {
    for (std::size_t index = size / step; index < kept_.size(); ++index) {
      if (Link* link = kept_[index]) {
        kept_[index] = link->next;
        count_ -= 1;
        return {link, index * step};
      }
    }
    return {};
  }
  // Keeps the block; when enough are kept, frees the smallest of them and it. A walker frees the
  // directories it listed and makes their subdirectories, of longer paths: small blocks kept for
  // good would serve none of them.
  void keep(void* block, std::size_t size) {
    const std::size_t index = size / step;
    if (index >= kept_.size()) {
      ::operator delete(block, size);
      return;
    }
    if (count_ == mostKept) {
      const std::size_t smallest = smallestKept();
      if (smallest >= index) {
        ::operator delete(block, size);
        return;
      }
      Link* link = kept_[smallest];
      kept_[smallest] = link->next;
      count_ -= 1;
      ::operator delete(link, smallest * step);
    }
    kept_[index] = ::new (block) Link{kept_[index]};
    count_ += 1;
  }

  static constexpr std::size_t step = 32;

 private:
  struct Link {
    Link* next;
  };
  static constexpr std::size_t mostKept = 16;

  // The index of the smallest kept block; some are kept.
  std::size_t smallestKept() const {
    std::size_t index = 0;
    while (!kept_[index]) {
      ++index;
    }
    return index;
  }

  std::array<Link*, 16> kept_{};  // by size in steps: blocks up to 480 bytes
  std::size_t count_ = 0;
};

// A directory to walk or being walked, made when its entry is listed. Walkers run without a heap
// cache, so it takes a single block (a walker's spare one when it has one): its full path follows
// it in the block, and the
// descriptor it shares with its subdirectories is kept in place. From then on its path and
// identity never change, and only its counters are shared between walkers. It lives until its last
// part is finished, so that everything below it can reach it.
struct ParallelTreeWalk::Directory {
  Directory* parent = nullptr;  // nothing for the root
  std::size_t pathLength = 0;
  std::size_t childPathLength = 0;  // children's paths: this much of its path, "/" and their names
  HardlinkID identity;  // device and inode from its lstat
  // Open from when the walker that listed its entry opened it, or from when it was taken, until
  // its own listing and each subdirectory opening from it no longer use it; -1 otherwise.
  int descriptor = -1;
  std::atomic<int> descriptorUsers{0};
  bool opensFromParent = false;  // its parent's descriptor is kept open until it opens from it
  std::uint32_t blockSize = 0;  // of the block it was made in, which may be larger than it needs
  // Itself and every tracked item below it found so far.
  std::atomic<std::int64_t> representedNodeCount{1};
  // Its own listing and every subdirectory not yet completed.
  std::atomic<std::int64_t> unfinishedParts{1};

  // The block a directory of a path this long takes at least; rounded, so that blocks of near
  // lengths serve one another.
  static std::size_t blockSizeFor(std::size_t pathLength) {
    constexpr std::size_t step = SpareBlocks::step;
    return (sizeof(Directory) + pathLength + 1 + step - 1) / step * step;
  }

  // Of the path `folder` then `name`, in `block` when it has one (of at least blockSizeFor the
  // path), else in a new block.
  static Directory* make(Directory* parent, std::string_view folder, std::string_view name,
                         std::size_t childPathLength, HardlinkID identity, SpareBlocks::Block block = {}) {
    const std::size_t pathLength = folder.size() + name.size();
    if (!block.start) {
      block.size = blockSizeFor(pathLength);
      block.start = ::operator new(block.size);
    }
    auto* directory = ::new (block.start) Directory{.parent = parent,
                                                    .pathLength = pathLength,
                                                    .childPathLength = childPathLength,
                                                    .identity = identity,
                                                    .blockSize = static_cast<std::uint32_t>(block.size)};
    char* text = reinterpret_cast<char*>(directory + 1);
    folder.copy(text, folder.size());
    name.copy(text + folder.size(), name.size());
    text[pathLength] = '\0';
    return directory;
  }
  // Its block, for a walker to make another directory in.
  static void* end(Directory* directory) {
    directory->~Directory();
    return directory;
  }
  static void destroy(Directory* directory) {
    const std::size_t size = directory->blockSize;
    ::operator delete(end(directory), size);
  }

  std::string_view path() const { return {text(), pathLength}; }
  // NUL-terminated, as the end of its path.
  const char* name() const { return text() + parent->childPathLength + 1; }
  const Directory& root() const { return parent ? parent->root() : *this; }

 private:
  const char* text() const { return reinterpret_cast<const char*>(this + 1); }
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
        page_(handover.takeSparePage()) {}
  // Drops the parts it still holds, when the walk was abandoned.
  ~Walker();
  Walker(const Walker&) = delete;
  Walker& operator=(const Walker&) = delete;

  void walk();

 private:
  // Counts to add to a directory once a page was sent, finishing one of its parts.
  struct Settle {
    Directory* directory;
    std::int64_t credit = 0;
  };

  void list(Directory& directory);
  // Opens the directory to list it, unless it is open already; 0, or the errno.
  int open(Directory& directory);
  std::expected<int, int> openFromParent(Directory& directory);
  static std::expected<int, int> openFromRoot(const Directory& directory);
  // `name` is NUL-terminated; path_ starts with its folder. Inline in the listing's loop: it runs
  // for every entry, and its call and frame took a fifteenth of a walker's own instructions.
  [[gnu::always_inline]] inline void visit(Directory& directory, unsigned char type, std::string_view name,
                                           bool keepsDescriptor, std::int64_t& credit);
  void finishListing(Directory& directory, std::int64_t credit);
  void settle(const Settle& due);
  // Frees a directory whose parts are all finished, keeping its block for the next one.
  void free(Directory& directory);
  bool send();
  bool sendPage();
  bool drain();
  bool makeRoom() { return page_->hasRoomForAnItem() || sendPage(); }
  bool isBeingWalked(const Directory& directory, const HardlinkID& identity) const;
  // The folder being listed, through its '/'.
  std::string_view folder() const { return {path_.data(), folderLength_}; }
  // path_ through `name`, an entry of the folder being listed.
  std::string_view pathTo(std::string_view name) {
    path_.resize(folderLength_);
    path_.append(name);
    return path_;
  }

  ParallelTreeWalk& walk_;
  WalkHandover& handover_;
  WalkProgress& progress_;
  const std::size_t index_;  // its slot in progress_
  std::unique_ptr<WalkPage> page_;
  // Subdirectories whose entries are in page_: they go on the stack once it was sent.
  std::vector<Directory*> toPush_;
  // Parts finished by steps in page_.
  std::vector<Settle> waiting_;
  std::vector<Settle> due_;
  SpareBlocks spareBlocks_;
  DirectoryListing entries_;
  std::string path_;  // the folder being listed, "/", and the name of an entry when it was needed
  std::size_t folderLength_ = 0;  // the folder's part of path_, its "/" included
  std::uint64_t listing_ = 0;  // counts this walker's listings: the page's key for path_'s folder
};

ParallelTreeWalk::Walker::~Walker() {
  walk_.dropWaiting(std::move(toPush_));
  for (const std::vector<Settle>* settles : {&waiting_, &due_}) {
    for (const Settle& settle : *settles) {
      walk_.dropPart(settle.directory);
    }
  }
}

void ParallelTreeWalk::Walker::walk() {
  for (;;) {
    Directory* directory = walk_.tryTake();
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
    list(*directory);
    if (progress_.isAbandoned()) {
      return;
    }
    if (walk_.hasIdleWalkers() && !sendPage()) {
      return;
    }
  }
}

void ParallelTreeWalk::Walker::list(Directory& directory) {
  if (!makeRoom()) {
    return walk_.dropPart(&directory);
  }
  if (const int error = open(directory)) {
    // Reported, then completed as a directory that is not walked.
    page_->addIssue(directory.path(), error);
    progress_.note(index_);
    return finishListing(directory, 0);
  }
  if (directory.parent) {
    walk_.folderWillBeListed(directory.path(), directory.descriptor);
  }
  if (const int error = entries_.read(directory.descriptor, progress_, index_)) {
    page_->addIssue(directory.path(), error);
  }
  // Shared with the subdirectories while few descriptors are open; else they open from the root.
  const bool keepsDescriptor = walk_.mayKeepDescriptors();
  std::int64_t credit = 0;
  path_.assign(directory.path().data(), directory.childPathLength);
  path_ += '/';
  listing_ += 1;  // path_ holds this listing's folder from here on
  folderLength_ = path_.size();
  for (DirectoryListing::Entry entry; entries_.next(entry);) {
    if (progress_.isAbandoned() || !makeRoom()) {
      walk_.releaseDescriptor(directory);
      return walk_.dropPart(&directory);
    }
    visit(directory, entry.type, entry.name, keepsDescriptor, credit);
    progress_.note(index_);
  }
  // Before its listing may finish its last part, which frees it.
  walk_.releaseDescriptor(directory);
  finishListing(directory, credit);
}

int ParallelTreeWalk::Walker::open(Directory& directory) {
  // Else opened already by the walker that listed its entry, or the root.
  if (directory.descriptor < 0) {
    const std::expected<int, int> opened =
        directory.opensFromParent ? openFromParent(directory) : openFromRoot(directory);
    if (!opened) {
      return opened.error();
    }
    walk_.adoptDescriptor(directory, *opened);
  }
  directory.descriptorUsers.store(1, std::memory_order_relaxed);  // its listing's
  return 0;
}

std::expected<int, int> ParallelTreeWalk::Walker::openFromParent(Directory& directory) {
  const std::expected<int, int> opened =
      openDirectoryAt(directory.parent->descriptor, directory.name(), directory.identity);
  directory.opensFromParent = false;
  walk_.releaseDescriptor(*directory.parent);
  return opened;
}

std::expected<int, int> ParallelTreeWalk::Walker::openFromRoot(const Directory& directory) {
  const Directory& root = directory.root();
  return openBelowRoot(root.descriptor, directory.path().substr(root.childPathLength + 1), directory.identity);
}

void ParallelTreeWalk::Walker::visit(Directory& directory, unsigned char type, std::string_view name,
                                     bool keepsDescriptor, std::int64_t& credit) {
  struct stat statBuffer;
  // What the listing calls a directory is opened first and described by its descriptor: two calls
  // where an lstat, an open and a check that both found the same item take three. When that open
  // fails (no directory any more, a link now, another mount, no permission, no descriptor left…) the lstat looks
  // at the entry and its walker opens it later, which reports it as it always did.
  FileDescriptor opened;
  if (type == DT_DIR && walk_.mayKeepDescriptors()) {
    opened = FileDescriptor(openDirectoryEntry(directory.descriptor, name.data(), statBuffer));
  }
  if (!opened.isOpen() && ::fstatat(directory.descriptor, name.data(), &statBuffer, AT_SYMLINK_NOFOLLOW) != 0) {
    page_->addUnstattableEntry(pathTo(name), errno);
    return;
  }
  const bool isDirectory = S_ISDIR(statBuffer.st_mode);
  if (isDirectory && isBeingWalked(directory, HardlinkID::fromStat(statBuffer))) {
    page_->addIssue(pathTo(name), ELOOP);
    return;
  }
  const EntrySettlePolicy& policy = walk_.settlePolicy_;
  const EntrySettlement settlement = policy(policy.readsPath() ? pathTo(name) : std::string_view(), statBuffer);
  page_->addListedEntry(listing_, folder(), name, statBuffer, settlement);
  if (isDirectory && settlement.descend) {
    requireInvariant(settlement.tracksCompletion, "an entry was descended without tracking its completion");
    if (statBuffer.st_dev == walk_.rootStat_.st_dev) {
      // Counted when it completes, with everything below it.
      const std::size_t pathLength = folderLength_ + name.size();
      Directory* child = Directory::make(&directory, folder(), name, pathLength, HardlinkID::fromStat(statBuffer),
                                         spareBlocks_.take(Directory::blockSizeFor(pathLength)));
      if (opened.isOpen()) {
        walk_.adoptDescriptor(*child, opened.release());
      } else if (keepsDescriptor) {
        child->opensFromParent = true;
        directory.descriptorUsers.fetch_add(1, std::memory_order_relaxed);
      }
      directory.unfinishedParts.fetch_add(1, std::memory_order_relaxed);
      toPush_.push_back(child);
      return;
    }
  }
  if (!settlement.tracksCompletion) {
    return;
  }
  credit += 1;
  if (isDirectory) {
    page_->addCompletion(folder(), name, HardlinkID::fromStat(statBuffer), 1);
  } else if (settlement.filesystemIdentity) {
    page_->addCompletion(folder(), name, *settlement.filesystemIdentity, 1);
  }
}

void ParallelTreeWalk::Walker::finishListing(Directory& directory, std::int64_t credit) {
  if (page_->size() == 0) {
    settle({&directory, credit});  // every step of its listing was sent already
  } else {
    waiting_.push_back({&directory, credit});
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
    free(directory);
    walk_.close();
    return;
  }
  // The last part: every other part's count was added before its part was finished.
  const std::int64_t total = directory.representedNodeCount.load(std::memory_order_relaxed);
  const std::string_view path = directory.path();
  const std::size_t nameStart = directory.parent->childPathLength + 1;
  page_->addCompletion(path.substr(0, nameStart), path.substr(nameStart), directory.identity, total);
  waiting_.push_back({directory.parent, total});
  free(directory);
}

void ParallelTreeWalk::Walker::free(Directory& directory) {
  walk_.letGo(directory);
  const std::size_t size = directory.blockSize;
  spareBlocks_.keep(Directory::end(&directory), size);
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
  std::size_t settled = 0;
  for (; settled < due_.size(); ++settled) {
    if (!page_->hasRoomForAnItem() && !send()) {
      break;
    }
    settle(due_[settled]);
  }
  // Parts still due when a send failed are dropped with the walker.
  due_.erase(due_.begin(), due_.begin() + static_cast<std::ptrdiff_t>(settled));
  return due_.empty();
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
  for (const Directory* ancestor = &directory; ancestor; ancestor = ancestor->parent) {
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

void ParallelTreeWalk::reserveDescriptorsForWalks() {
  constexpr int besideKept = 256;  // each walker's open directory, and the process's other files
  reserveDescriptorTable(defaultSharedDescriptorLimit() + besideKept);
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

ParallelTreeWalk::~ParallelTreeWalk() { dropWaiting(std::move(stack_)); }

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
  Directory* root =
      Directory::make(nullptr, rootPath_, {}, childPathPrefixLength(rootPath_), HardlinkID::fromStat(rootStat_));
  adoptDescriptor(*root, descriptor);
  stack_.push_back(root);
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

void ParallelTreeWalk::push(std::vector<Directory*>& directories) {
  if (directories.empty()) {
    return;
  }
  const std::size_t count = directories.size();
  {
    const std::lock_guard lock(mutex_);
    stack_.insert(stack_.end(), directories.begin(), directories.end());
  }
  directories.clear();
  if (count == 1) {
    changed_.notify_one();
  } else {
    changed_.notify_all();
  }
}

ParallelTreeWalk::Directory* ParallelTreeWalk::tryTake() {
  const std::lock_guard lock(mutex_);
  if (closed_ || stack_.empty()) {
    return nullptr;
  }
  Directory* directory = stack_.back();
  stack_.pop_back();
  return directory;
}

ParallelTreeWalk::Directory* ParallelTreeWalk::take() {
  std::unique_lock lock(mutex_);
  idleWalkers_.fetch_add(1, std::memory_order_relaxed);
  changed_.wait(lock, [this] { return closed_ || !stack_.empty(); });
  idleWalkers_.fetch_sub(1, std::memory_order_relaxed);
  if (closed_) {
    return nullptr;
  }
  Directory* directory = stack_.back();
  stack_.pop_back();
  return directory;
}

void ParallelTreeWalk::close() {
  std::vector<Directory*> left;  // dropped outside the lock
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    if (runningWalkers_ == 0) {  // abandoned with no walker left to close up
      left = std::move(stack_);
    }
  }
  changed_.notify_all();
  dropWaiting(std::move(left));
}

std::size_t ParallelTreeWalk::walkerStarted() {
  const std::lock_guard lock(mutex_);
  runningWalkers_ += 1;
  return startedWalkers_++;
}

void ParallelTreeWalk::walkerEnded() {
  std::vector<Directory*> left;  // dropped outside the lock
  {
    const std::lock_guard lock(mutex_);
    runningWalkers_ -= 1;
    if (runningWalkers_ > 0 || !closed_) {
      return;
    }
    // The last walker closes what is still open, on its own thread, before its permit goes back.
    left = std::move(stack_);
  }
  dropWaiting(std::move(left));
}

void ParallelTreeWalk::adoptDescriptor(Directory& directory, int descriptor) {
  directory.descriptor = descriptor;
  openDescriptors_.fetch_add(1, std::memory_order_relaxed);
}

void ParallelTreeWalk::closeDescriptor(Directory& directory) {
  if (directory.descriptor >= 0) {
    ::close(std::exchange(directory.descriptor, -1));
    openDescriptors_.fetch_sub(1, std::memory_order_relaxed);
  }
}

void ParallelTreeWalk::releaseDescriptor(Directory& directory) {
  if (directory.descriptorUsers.fetch_sub(1, std::memory_order_acq_rel) == 1 && directory.parent) {
    closeDescriptor(directory);
  }
}

void ParallelTreeWalk::letGo(Directory& directory) {
  if (directory.opensFromParent) {  // never opened: dropped with an abandoned walk
    releaseDescriptor(*directory.parent);
  }
  closeDescriptor(directory);
}

void ParallelTreeWalk::free(Directory* directory) {
  letGo(*directory);
  Directory::destroy(directory);
}

void ParallelTreeWalk::dropPart(Directory* directory) {
  while (directory && directory->unfinishedParts.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    Directory* parent = directory->parent;
    free(directory);
    directory = parent;
  }
}

// Each waits to be listed: that is the part dropped.
void ParallelTreeWalk::dropWaiting(std::vector<Directory*> waiting) {
  for (Directory* directory : waiting) {
    dropPart(directory);
  }
}

}  // namespace quorrel
