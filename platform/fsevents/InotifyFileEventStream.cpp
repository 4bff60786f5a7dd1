#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "platform/dispatch/DescriptorReactor.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fsevents/FileEventFlags.h"
#include "platform/fsevents/FileEventIds.h"
#include "platform/fsevents/FileEventStream.h"
#include "platform/fsevents/HandedFolderLog.h"
#include "platform/fsevents/InFlightWatchRegistrations.h"
#include "platform/fsevents/InotifyTreeRegistration.h"
#include "platform/fsevents/InotifyWatchThroughDescriptor.h"
#include "platform/fsevents/InotifyWatchedFolders.h"

namespace quorrel {

std::string_view FileEventStreamError::codeText() const noexcept {
  switch (code) {
    case Code::watchLimitReached: return "watch_limit_reached";
    case Code::rootUnreadable: return "root_unreadable";
    case Code::unavailable: return "unavailable";
  }
  return "unavailable";
}

namespace {

constexpr std::uint32_t kTreeMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                                    IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_EXCL_UNLINK;
constexpr std::uint32_t kAncestorMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

using Watch = InotifyWatchedFolders::Watch;

// A watch's key among all the stream's instances: its descriptor there, and which instance.
constexpr std::size_t kInstancesAtMost = 4;
Watch watchKey(std::size_t instance, int descriptor) {
  return static_cast<Watch>(descriptor) * static_cast<Watch>(kInstancesAtMost) + static_cast<Watch>(instance);
}
std::size_t instanceOf(Watch watch) { return static_cast<std::size_t>(watch) % kInstancesAtMost; }
int descriptorOf(Watch watch) { return static_cast<int>(watch / static_cast<Watch>(kInstancesAtMost)); }

// How many folders a walker writes down before it tries to store what every walker wrote.
constexpr std::size_t kHandedRound = 1024;

std::string joinedPath(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

std::string maximumUserWatchesText() {
  std::ifstream limit("/proc/sys/fs/inotify/max_user_watches");
  std::string value;
  return (limit >> value) ? value : std::string("unknown");
}

// Watches a tree with one inotify watch per directory, plus the root's ancestors for a move or
// removal of the root itself. Once started, everything runs on the descriptor reactor's thread
// but watchFolder(), which a scan calls from its walkers (the map of watched folders is locked for
// them); the batch latency is timed on the options' clock, whose firing posts the batch there.
//
// The kernel adds watches to one inotify instance one at a time, and drops them one at a time
// when it closes, about a microsecond each: for a scan's walkers there are up to four instances,
// the walkers taking them in turn, added to and closed side by side. Their events come in no order between
// instances, so a folder's move cannot be followed from one side to the other: with several
// instances, a folder leaving is forgotten with what it holds and a folder arriving is watched and
// reported anew, to be scanned again. A watch's path so never changes, whatever order its
// events come in.
class InotifyTreeWatch final : public std::enable_shared_from_this<InotifyTreeWatch> {
 public:
  explicit InotifyTreeWatch(FileEventStreamOptions options) : options_(std::move(options)) {}
  ~InotifyTreeWatch();
  InotifyTreeWatch(const InotifyTreeWatch&) = delete;
  InotifyTreeWatch& operator=(const InotifyTreeWatch&) = delete;

  std::expected<void, FileEventStreamError> start(FileEventStream::BatchHandler onBatch,
                                                  FileEventStream::FailureHandler onFailure);
  void stop();
  void watchFolder(std::string_view path, int descriptor);
  bool provokeLivenessEvent();
  std::size_t watchCount();

 private:
  struct PendingMove {
    std::uint32_t cookie = 0;
    // The watch of the folder that moved, if it is one this holds: a departure settled by its
    // path would find a folder made there since, in the same read.
    std::optional<Watch> folder;
  };

  std::expected<void, FileEventStreamError> watchAncestors();
  // Opens the instances the walkers add their watches to beside the first: one for each core the
  // walkers may run on, four at most, and fewer where the user's limit on instances is near.
  void openWalkerInstances();
  // The instance this thread adds a handed folder's watch to: walkers take them in turn.
  std::size_t walkerInstance();
  bool followsMoves() const { return instances_.size() == 1; }
  // Watches `directory` and every folder below it on the root's device. With `reportContents`,
  // everything found below is reported as created: it may predate the watch.
  std::expected<void, FileEventStreamError> watchTree(const std::string& directory, bool reportContents);
  void read();
  void readInstance(std::size_t instance);
  void armBatch();
  void deliverBatch();
  void end();
  void translate(Watch watch, const inotify_event& event);
  void watchArrivedDirectory(const std::string& path);
  // Stores where `watch` is; under watchesMutex_.
  void rememberWatch(Watch watch, std::string_view path);
  // Stores the folders the walkers wrote down; under watchesMutex_, before anything reads folders_.
  void storeHandedFolders() { handed_.storeIn(folders_); }
  std::optional<std::string> watchedPath(Watch watch);
  // Waits until `watch` is stored or every walker that began adding a watch before now has stored
  // its own; under watchesMutex_ (held by `lock`, let go while it waits).
  void awaitEarlierRegistrations(std::unique_lock<std::mutex>& lock, Watch watch);
  void failForLackOfWatches(std::string_view context);
  std::optional<Watch> watchAt(const std::string& path);
  void followMovedFolder(Watch moved, Watch destinationWatch, std::string_view name);
  void forgetWatchesBelow(Watch top);
  void settleUnpairedMoves();
  void emit(std::string path, std::uint32_t flags);
  FileEventStreamError watchLimitError(std::string_view context) const;

  const FileEventStreamOptions options_;
  DescriptorReactor& reactor_ = DescriptorReactor::shared();
  FileEventStream::BatchHandler onBatch_;
  FileEventStream::FailureHandler onFailure_;
  // The first holds the root, its ancestors and what the stream walks itself; from start on, none
  // is added or taken away.
  std::vector<FileDescriptor> instances_;
  std::atomic<std::size_t> nextWalkerInstance_{0};
  std::mutex watchesMutex_;
  InotifyWatchedFolders folders_;  // under watchesMutex_
  HandedFolderLog handed_{kInstancesAtMost};
  // Walkers add their watches side by side, outside watchesMutex_, each counted from just before
  // it adds a watch until it has written it down, so the reactor can tell when an event of a
  // watch it does not know yet may still become known.
  InFlightWatchRegistrations registrations_;
  std::unordered_set<Watch> ancestorWatches_;
  Watch rootWatch_ = -1;
  std::atomic<bool> acceptsFolders_{false};  // from start until stop
  dev_t rootDevice_ = 0;
  std::vector<PendingMove> pendingMoves_;
  std::vector<FileEvent> pending_;
  std::unordered_map<std::string, std::size_t> pendingIndexByPath_;  // where each path's event is in pending_
  std::optional<FileEventStreamError> failure_;
  DelayedTask batchTimer_;
  bool batchArmed_ = false;
  bool stopped_ = false;
  std::vector<DescriptorWatch> readers_;  // one per instance; last: they end before what they read
};

// The stream its owner holds: stops the watch when it goes. Batches armed on the clock hold the
// watch only weakly, so a stopped stream ends at once.
class InotifyFileEventStream final : public FileEventStream {
 public:
  explicit InotifyFileEventStream(FileEventStreamOptions options)
      : watch_(std::make_shared<InotifyTreeWatch>(std::move(options))) {}
  ~InotifyFileEventStream() override { watch_->stop(); }

  std::expected<void, FileEventStreamError> start(BatchHandler onBatch, FailureHandler onFailure) override {
    return watch_->start(std::move(onBatch), std::move(onFailure));
  }
  void stop() override { watch_->stop(); }
  void watchFolder(std::string_view path, int descriptor) override { watch_->watchFolder(path, descriptor); }
  bool provokeLivenessEvent() override { return watch_->provokeLivenessEvent(); }
  std::size_t watchCount() const override { return watch_->watchCount(); }

 private:
  std::shared_ptr<InotifyTreeWatch> watch_;
};

InotifyTreeWatch::~InotifyTreeWatch() {
  readers_.clear();  // no callback reads from here on
  if (instances_.size() < 2) {
    return;
  }
  std::vector<std::jthread> closing;
  for (FileDescriptor& instance : instances_) {
    try {
      closing.emplace_back([descriptor = std::move(instance)]() mutable { descriptor.reset(); });
    } catch (const std::system_error&) {
      // No thread: the descriptor closed here, with the task that held it.
    }
  }
}

FileEventStreamError InotifyTreeWatch::watchLimitError(std::string_view context) const {
  return {FileEventStreamError::Code::watchLimitReached,
          fmt::format("The system's limit on watched folders (fs.inotify.max_user_watches = {}) was reached {}; "
                      "raise the limit to keep this folder up to date.",
                      maximumUserWatchesText(), context)};
}

std::expected<void, FileEventStreamError> InotifyTreeWatch::start(FileEventStream::BatchHandler onBatch,
                                                                  FileEventStream::FailureHandler onFailure) {
  onBatch_ = std::move(onBatch);
  onFailure_ = std::move(onFailure);
  instances_.emplace_back(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!instances_.front().isOpen()) {
    return std::unexpected(FileEventStreamError{
        FileEventStreamError::Code::unavailable,
        fmt::format("File-system events are unavailable: {} (fs.inotify.max_user_instances may be reached).",
                    std::strerror(errno))});
  }
  struct stat rootStatus {};
  if (lstat(options_.rootPath.c_str(), &rootStatus) != 0 || !S_ISDIR(rootStatus.st_mode)) {
    return std::unexpected(FileEventStreamError{FileEventStreamError::Code::rootUnreadable,
                                                fmt::format("The folder {} cannot be watched: it is not a readable folder.",
                                                            options_.rootPath)});
  }
  rootDevice_ = rootStatus.st_dev;
  if (options_.watchesFoldersAsListed) {
    const int watch = inotify_add_watch(instances_.front().get(), options_.rootPath.c_str(),
                                        kTreeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (watch < 0) {
      return std::unexpected(FileEventStreamError{
          errno == ENOSPC ? FileEventStreamError::Code::watchLimitReached : FileEventStreamError::Code::rootUnreadable,
          fmt::format("The folder {} cannot be watched: {}.", options_.rootPath, std::strerror(errno))});
    }
    {
      std::lock_guard lock(watchesMutex_);
      rootWatch_ = watchKey(0, watch);
      rememberWatch(rootWatch_, options_.rootPath);
    }
    openWalkerInstances();
  } else if (auto watched = watchTree(options_.rootPath, false); !watched) {
    return watched;
  }
  if (auto watched = watchAncestors(); !watched) {
    return watched;
  }
  std::optional<FileEventStreamError> refused;
  reactor_.sync([&] {
    if (stopped_) {
      return;
    }
    // The watches belong to this object and end before it: the callbacks may use `this`.
    for (const FileDescriptor& instance : instances_) {
      auto watched = reactor_.watch(instance.get(), DescriptorReadiness::readable, [this](std::uint32_t) { read(); });
      if (!watched) {
        readers_.clear();
        refused = FileEventStreamError{FileEventStreamError::Code::unavailable,
                                       fmt::format("File-system events are unavailable: {}.", std::strerror(watched.error()))};
        return;
      }
      readers_.push_back(std::move(*watched));
    }
    acceptsFolders_.store(true);
  });
  if (refused) {
    return std::unexpected(std::move(*refused));
  }
  return {};
}

void InotifyTreeWatch::openWalkerInstances() {
  // A few of the user's instances (128 by default, shared with every program the user runs).
  const std::size_t wanted = std::min(kInstancesAtMost, InotifyTreeRegistration::usableWalkers());
  while (instances_.size() < wanted) {
    FileDescriptor instance(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!instance.isOpen()) {
      return;  // the walkers share the instances there are
    }
    instances_.push_back(std::move(instance));
  }
}

std::size_t InotifyTreeWatch::walkerInstance() {
  thread_local const InotifyTreeWatch* owner = nullptr;
  thread_local std::size_t instance = 0;
  if (owner != this) {
    owner = this;
    instance = nextWalkerInstance_.fetch_add(1, std::memory_order_relaxed);
  }
  // Kept for another watch made where this one was, it still names one of its instances.
  return instance % instances_.size();
}

std::expected<void, FileEventStreamError> InotifyTreeWatch::watchAncestors() {
  std::string path = options_.rootPath;
  while (path.size() > 1) {
    const std::size_t slash = path.find_last_of('/');
    path = slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
    const int watch = inotify_add_watch(instances_.front().get(), path.c_str(), kAncestorMask);
    if (watch >= 0) {
      ancestorWatches_.insert(watchKey(0, watch));
    } else if (errno == ENOSPC) {
      return std::unexpected(watchLimitError("while watching " + options_.rootPath));
    }
  }
  return {};
}

std::expected<void, FileEventStreamError> InotifyTreeWatch::watchTree(const std::string& directory,
                                                                      bool reportContents) {
  // Found items are reported in order on this thread, so a folder that arrived is walked alone.
  const InotifyTreeRegistration registration(instances_.front().get(), kTreeMask, rootDevice_,
                                             reportContents ? 1 : InotifyTreeRegistration::usableWalkers());
  const auto watched = [&](int descriptor, const std::string& path) {
    const Watch watch = watchKey(0, descriptor);
    std::lock_guard lock(watchesMutex_);
    if (path == options_.rootPath) {
      rootWatch_ = watch;
    }
    rememberWatch(watch, path);
  };
  InotifyTreeRegistration::Found found;
  if (reportContents) {
    found = [&](std::string path, bool isDirectory) {
      emit(std::move(path), FileEventFlags::itemCreated | (isDirectory ? FileEventFlags::itemIsDir : FileEventFlags::itemIsFile));
    };
  }
  const InotifyTreeRegistration::Result result = registration.watch(directory, watched, found);
  switch (result.outcome) {
    case InotifyTreeRegistration::Outcome::complete: return {};
    case InotifyTreeRegistration::Outcome::watchLimitReached:
      return std::unexpected(watchLimitError("while watching " + options_.rootPath));
    case InotifyTreeRegistration::Outcome::rootUnwatchable:
      if (directory != options_.rootPath) {
        return {};  // gone or unreadable meanwhile: its parent's events still cover it
      }
      return std::unexpected(FileEventStreamError{
          FileEventStreamError::Code::rootUnreadable,
          fmt::format("The folder {} cannot be watched: {}.", options_.rootPath, std::strerror(result.rootError))});
  }
  return {};
}

std::size_t InotifyTreeWatch::watchCount() {
  std::lock_guard lock(watchesMutex_);
  storeHandedFolders();
  return folders_.size() + ancestorWatches_.size();
}

void InotifyTreeWatch::rememberWatch(Watch watch, std::string_view path) {
  storeHandedFolders();  // the walkers' are older
  folders_.place(watch, path, true);
}

void InotifyTreeWatch::awaitEarlierRegistrations(std::unique_lock<std::mutex>& lock, Watch watch) {
  // An event read now can only be of a watch whose adding began before now.
  storeHandedFolders();
  if (folders_.contains(watch)) {
    return;
  }
  lock.unlock();
  registrations_.awaitEarlier();
  lock.lock();
  storeHandedFolders();
}

std::optional<std::string> InotifyTreeWatch::watchedPath(Watch watch) {
  std::unique_lock lock(watchesMutex_);
  awaitEarlierRegistrations(lock, watch);
  return folders_.path(watch);
}

void InotifyTreeWatch::watchFolder(std::string_view path, int descriptor) {
  if (!acceptsFolders_.load()) {
    return;
  }
  // Outside the lock, so the walkers' watches are added side by side (held, the lock made a
  // watched scan wait on one call per folder at a time); the reactor that meets an event of this
  // watch before it is written down waits for this registration. Through the folder's descriptor
  // the kernel resolves no component of a long path.
  const std::size_t instance = walkerInstance();
  const int inotify = instances_[instance].get();
  const InFlightWatchRegistrations::Registration registration(registrations_);
  const int watch = descriptor >= 0 ? addInotifyWatchThroughDescriptor(inotify, descriptor, kTreeMask | IN_ONLYDIR)
                                    : inotify_add_watch(inotify, std::string(path).c_str(),
                                                        kTreeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
  if (watch >= 0) {
    // Watched again by its path (an arrival or a move seen meanwhile), a folder already known
    // takes that path: it is at least as recent as the one its walker listed it under.
    const std::size_t written = handed_.add(instance, watchKey(instance, watch), path, descriptor < 0);
    // Stored in rounds by whichever walker finds the store free, so that none waits for it.
    if (written >= kHandedRound && watchesMutex_.try_lock()) {
      const std::lock_guard lock(watchesMutex_, std::adopt_lock);
      storeHandedFolders();
    }
    return;
  }
  if (errno == ENOSPC && acceptsFolders_.exchange(false)) {
    reactor_.post([weakWatch = weak_from_this()] {
      if (const auto self = weakWatch.lock(); self && !self->stopped_) {
        self->failForLackOfWatches("while watching the folders a scan listed");
      }
    });
  }
  // Any other error: gone or unreadable meanwhile, and its parent's events still cover it.
}

bool InotifyTreeWatch::provokeLivenessEvent() {
  if (!acceptsFolders_.load()) {
    return false;  // not started, stopped or failing
  }
  Watch root = -1;
  {
    std::lock_guard lock(watchesMutex_);
    root = rootWatch_;
  }
  const FileDescriptor folder(::open(options_.rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (root < 0 || !folder.isOpen()) {
    return false;
  }
  // The root's opens are watched only while it is opened once more, so that the opens of its
  // files cost nothing the rest of the time; the kernel has queued the event before the mask is
  // put back. The open reads nothing and leaves no trace in the folder.
  const int inotify = instances_[instanceOf(root)].get();
  const int watched = addInotifyWatchThroughDescriptor(inotify, folder.get(), IN_OPEN | IN_MASK_ADD | IN_ONLYDIR);
  if (watched != descriptorOf(root)) {
    if (watched >= 0) {
      inotify_rm_watch(inotify, watched);  // another folder bears the root's name now
    }
    return false;
  }
  const FileDescriptor opened(::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  (void)addInotifyWatchThroughDescriptor(inotify, folder.get(), kTreeMask | IN_ONLYDIR);
  return opened.isOpen();
}

void InotifyTreeWatch::failForLackOfWatches(std::string_view context) {
  // No event was lost: the folder left unwatched is one the scan still lists, so what the owner
  // has is a sound snapshot and needs no rescan.
  failure_ = watchLimitError(context);
  deliverBatch();
  onFailure_(*failure_);
  end();
}

void InotifyTreeWatch::stop() {
  // Handlers run only on the reactor's thread: once this has run there, none runs or will.
  reactor_.sync([this] { end(); });
}

void InotifyTreeWatch::end() {
  stopped_ = true;
  acceptsFolders_.store(false);
  readers_.clear();
  batchTimer_.tryCancel();  // a firing already under way finds the watch stopped
}

void InotifyTreeWatch::read() {
  // Every instance, whichever is ready: a move's two sides may come to two of them.
  for (std::size_t instance = 0; instance < instances_.size(); ++instance) {
    readInstance(instance);
  }
  settleUnpairedMoves();
  if (failure_) {
    deliverBatch();
    onFailure_(*failure_);
    end();
  } else if (!pending_.empty()) {
    armBatch();
  }
}

void InotifyTreeWatch::readInstance(std::size_t instance) {
  alignas(inotify_event) char buffer[64 * 1024];
  while (true) {
    const ssize_t length = ::read(instances_[instance].get(), buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) {
      continue;
    }
    if (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK && !failure_) {
      // The instance can no longer be read: what it would have said is lost, and so is the watch.
      failure_ = FileEventStreamError{FileEventStreamError::Code::unavailable,
                                      fmt::format("File-system events could not be read: {}.", std::strerror(errno))};
      emit(options_.rootPath, FileEventFlags::kernelDropped | FileEventFlags::mustScanSubDirs);
    }
    if (length <= 0) {
      return;
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      translate(watchKey(instance, event->wd), *event);
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
}

// Events after the first of a quiet period wait out the latency, then go together.
void InotifyTreeWatch::armBatch() {
  if (batchArmed_) {
    return;
  }
  batchArmed_ = true;
  batchTimer_ = options_.clock->scheduleAfter(options_.latency, [&reactor = reactor_, weakWatch = weak_from_this()] {
    reactor.post([weakWatch] {
      if (const auto watch = weakWatch.lock(); watch && !watch->stopped_) {
        watch->deliverBatch();
      }
    });
  });
}

void InotifyTreeWatch::deliverBatch() {
  batchArmed_ = false;
  pendingIndexByPath_.clear();
  if (!pending_.empty()) {
    onBatch_(std::exchange(pending_, {}));
  }
}

void InotifyTreeWatch::translate(Watch watch, const inotify_event& event) {
  if ((event.mask & IN_Q_OVERFLOW) != 0) {
    emit(options_.rootPath, FileEventFlags::kernelDropped | FileEventFlags::mustScanSubDirs);
    return;
  }
  if (ancestorWatches_.contains(watch)) {
    if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF)) != 0) {
      emit(options_.rootPath, FileEventFlags::rootChanged);
    }
    return;
  }
  if ((event.mask & IN_IGNORED) != 0) {
    if (watch == rootWatch_) {
      emit(options_.rootPath, FileEventFlags::rootChanged);  // the kernel no longer watches the root
    }
    std::unique_lock lock(watchesMutex_);
    awaitEarlierRegistrations(lock, watch);
    folders_.erase(watch);
    return;
  }
  const std::optional<std::string> folder = watchedPath(watch);
  if (!folder) {
    return;
  }
  if ((event.mask & IN_OPEN) != 0) {
    if (watch == rootWatch_ && event.len == 0) {
      emit(options_.rootPath, FileEventFlags::liveness | FileEventFlags::itemIsDir);
    }
    return;  // an open of anything else, meanwhile, changes nothing
  }
  if ((event.mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_UNMOUNT)) != 0) {
    if (watch == rootWatch_) {
      emit(options_.rootPath, FileEventFlags::rootChanged);
    }
    return;  // any other folder's move or removal is reported by its parent
  }
  const std::string_view name = event.len > 0 ? std::string_view(event.name, strnlen(event.name, event.len)) : "";
  std::string path = name.empty() ? *folder : joinedPath(*folder, name);
  const bool isDirectory = (event.mask & IN_ISDIR) != 0;
  const std::uint32_t kind = isDirectory ? FileEventFlags::itemIsDir : FileEventFlags::itemIsFile;
  if ((event.mask & IN_CREATE) != 0) {
    if (isDirectory) {
      emit(path, FileEventFlags::itemCreated | kind | FileEventFlags::mustScanSubDirs);
      watchArrivedDirectory(path);
    } else {
      emit(std::move(path), FileEventFlags::itemCreated | kind);
    }
  } else if ((event.mask & IN_DELETE) != 0) {
    emit(std::move(path), FileEventFlags::itemRemoved | kind);
  } else if ((event.mask & IN_MOVED_FROM) != 0) {
    const std::optional<Watch> departed = isDirectory ? watchAt(path) : std::nullopt;
    if (departed && !followsMoves()) {
      forgetWatchesBelow(*departed);  // now, before the other side may watch the folder again
    } else {
      pendingMoves_.push_back({event.cookie, departed});
    }
    emit(std::move(path), FileEventFlags::itemRenamed | kind);
  } else if ((event.mask & IN_MOVED_TO) != 0) {
    std::optional<Watch> moved;
    if (const auto source = std::ranges::find(pendingMoves_, event.cookie, &PendingMove::cookie);
        source != pendingMoves_.end()) {
      moved = source->folder;
      pendingMoves_.erase(source);
    }
    if (moved) {
      followMovedFolder(*moved, watch, name);
      emit(std::move(path), FileEventFlags::itemRenamed | kind);
    } else if (isDirectory) {
      // From outside the tree, or a folder never watched here (renamed before its creation was
      // read, so watching it under the name it was made with failed): it arrives.
      emit(path, FileEventFlags::itemRenamed | kind | FileEventFlags::mustScanSubDirs);
      watchArrivedDirectory(path);
    } else {
      emit(std::move(path), FileEventFlags::itemRenamed | kind);
    }
  } else if ((event.mask & (IN_MODIFY | IN_CLOSE_WRITE)) != 0) {
    emit(std::move(path), FileEventFlags::itemModified | kind);
  } else if ((event.mask & IN_ATTRIB) != 0) {
    emit(std::move(path), FileEventFlags::itemInodeMetaMod | kind);
  }
}

void InotifyTreeWatch::watchArrivedDirectory(const std::string& path) {
  if (auto watched = watchTree(path, true); !watched) {
    if (!failure_) {
      failure_ = watchLimitError("while watching a new folder");
    }
    emit(options_.rootPath, FileEventFlags::kernelDropped | FileEventFlags::mustScanSubDirs);
  }
}

std::optional<Watch> InotifyTreeWatch::watchAt(const std::string& path) {
  std::lock_guard lock(watchesMutex_);
  storeHandedFolders();
  return folders_.watchAt(path);
}

void InotifyTreeWatch::followMovedFolder(Watch moved, Watch destinationWatch, std::string_view name) {
  std::lock_guard lock(watchesMutex_);
  storeHandedFolders();
  folders_.move(moved, destinationWatch, name);
}

void InotifyTreeWatch::forgetWatchesBelow(Watch top) {
  std::lock_guard lock(watchesMutex_);
  storeHandedFolders();
  for (const Watch watch : folders_.eraseTree(top)) {
    inotify_rm_watch(instances_[instanceOf(watch)].get(), descriptorOf(watch));
  }
}

void InotifyTreeWatch::settleUnpairedMoves() {
  // A move whose other side is not in this read left the watched tree.
  for (const PendingMove& move : std::exchange(pendingMoves_, {})) {
    if (move.folder) {
      forgetWatchesBelow(*move.folder);
    }
  }
}

void InotifyTreeWatch::emit(std::string path, std::uint32_t flags) {
  // One event per path and batch, its flags gathered: a file made and then written reads as made,
  // not as the last thing the kernel said of it. It keeps its first place and id.
  if (const auto held = pendingIndexByPath_.find(path); held != pendingIndexByPath_.end()) {
    pending_[held->second].flags |= flags;
    return;
  }
  pendingIndexByPath_.emplace(path, pending_.size());
  pending_.push_back({std::move(path), flags, FileEventIds::next()});
}

}  // namespace

std::unique_ptr<FileEventStream> makeInotifyFileEventStream(FileEventStreamOptions options) {
  return std::make_unique<InotifyFileEventStream>(std::move(options));
}

}  // namespace quorrel
