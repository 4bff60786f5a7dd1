/*
 * Walks a directory tree depth first without recursion, writing entries, issues and completions
 * into pages that it sends to a consumer. The state lives in a stack of frames, one per directory
 * being walked, so a page can end between two steps and the next page resumes there. A directory's
 * names are read when it is entered; its node count is added to its parent's when it is left. Only
 * the innermost levels keep their descriptors open, and an outer one is opened again when the walk
 * comes back to it.
 */
#include "core/scanner/DescriptorTreeWalk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/DirectoryDescriptor.h"
#include "platform/invariant/CheckedArithmetic.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

std::unique_ptr<DescriptorTreeWalk> DescriptorTreeWalk::open(std::string rootPath, EntrySettlePolicy settlePolicy) {
  if (rootPath.empty() || hasEmbeddedNul(rootPath)) {
    return nullptr;
  }
  auto walk = std::unique_ptr<DescriptorTreeWalk>(new DescriptorTreeWalk(std::move(rootPath), std::move(settlePolicy)));
  // A root that cannot be opened still gives a walk: its error is kept and becomes an issue on the
  // first page.
  walk->lookAtRoot();
  return walk;
}

DescriptorTreeWalk::DescriptorTreeWalk(std::string rootPath, EntrySettlePolicy settlePolicy)
    : rootPath_(std::move(rootPath)),
      settlePolicy_(std::move(settlePolicy)),
      path_(rootPath_),
      readBuffer_(new char[directoryReadBufferSize]) {
  frames_.reserve(maximumOpenDirectories);
}

DescriptorTreeWalk::~DescriptorTreeWalk() { closeDescriptors(); }

void DescriptorTreeWalk::closeDescriptors() {
  closeDirectoryDescriptor(rootDescriptor_);
  for (std::size_t index = 0; index < depth_; ++index) {
    closeDirectoryDescriptor(frames_[index].descriptor);
  }
  depth_ = 0;
}

void DescriptorTreeWalk::lookAtRoot() {
  // lstat does not follow a link, so a root that is a symbolic link counts as not being a
  // directory. rootError_ then stays unset, and the walk finishes without an issue.
  if (::lstat(rootPath_.c_str(), &rootStat_) != 0) {
    rootError_ = errno;
    return;
  }
  if (!S_ISDIR(rootStat_.st_mode)) {
    return;  // a file or a link: nothing to walk
  }
  const auto opened = openDirectoryAt(AT_FDCWD, rootPath_.c_str(), HardlinkID::fromStat(rootStat_));
  if (opened) {
    rootDescriptor_ = *opened;
  } else {
    rootError_ = opened.error();
  }
}

void DescriptorTreeWalk::run(WalkHandover& handover) {
  for (;;) {
    std::unique_ptr<WalkPage> page = handover.takeSparePage();
    fill(*page, handover.progress);
    if (handover.progress.isAbandoned()) {
      break;
    }
    // Read before the page is moved into the channel, after which it can no longer be asked.
    const bool isLast = page->endsWalk();
    if (!handover.pages.send(std::move(page)) || isLast) {
      break;
    }
  }
  closeDescriptors();  // on the walk's thread, before its permit goes back
}

void DescriptorTreeWalk::fill(WalkPage& page, WalkProgress& progress) {
  page.clear();
  // Room is checked between steps, and one step may add several items: a directory that fails to
  // open adds an entry, an issue and a completion.
  while (phase_ != Phase::finished && page.hasRoomForAnItem() && !progress.isAbandoned()) {
    if (phase_ == Phase::atRoot) {
      visitRoot(page, progress);
    } else if (const Frame& innermost = frames_[depth_ - 1]; innermost.nextName < innermost.names.size()) {
      visitNextChild(page, progress);
    } else {
      leaveDirectory(page);
      progress.note();
    }
  }
}

void DescriptorTreeWalk::visitRoot(WalkPage& page, WalkProgress& progress) {
  if (rootError_ != 0) {
    page.addIssue(rootPath_, rootError_);
  }
  if (rootDescriptor_ < 0) {
    return finish(page);
  }
  // The descriptor now belongs to the frame; leaving -1 behind keeps closeDescriptors from closing
  // it twice.
  push(std::exchange(rootDescriptor_, -1), rootStat_, childPathPrefixLength(rootPath_));
  // An error is reported but does not end the walk: names read before it are still visited.
  if (const int error = readNames(progress)) {
    page.addIssue(rootPath_, error);
  }
  phase_ = Phase::walking;
}

void DescriptorTreeWalk::visitNextChild(WalkPage& page, WalkProgress& progress) {
  Frame& directory = frames_[depth_ - 1];
  const char* name = directory.names.data() + directory.nextName + 1;  // after its type byte
  const std::size_t nameLength = std::strlen(name);
  // A record is a type byte, the name and a NUL, hence the 2: "abc" at offset 0 is read from 1,
  // and the next record starts at 5.
  directory.nextName += nameLength + 2;
  // Cuts off whatever the previous child left behind: in "/r/a", with pathLength 4, "/r/a/old/x"
  // becomes "/r/a" and then "/r/a/abc".
  path_.resize(directory.pathLength);
  path_ += '/';
  path_.append(name, nameLength);

  struct stat statBuffer;
  if (::fstatat(directory.descriptor, name, &statBuffer, AT_SYMLINK_NOFOLLOW) != 0) {
    page.addUnstattableEntry(path_, errno);
    progress.note();
    return;
  }
  const bool isDirectory = S_ISDIR(statBuffer.st_mode);
  // A directory that is its own ancestor would be walked without end. It gets an issue in place of
  // an entry, and the policy is not asked about it.
  if (isDirectory && isBeingWalked(statBuffer)) {
    page.addIssue(path_, ELOOP);
    progress.note();
    return;
  }
  const EntrySettlement settlement = settlePolicy_(path_, statBuffer);
  page.addEntry(std::string_view(path_).substr(0, path_.size() - nameLength), std::string_view(name, nameLength),
                statBuffer, settlement);
  if (!isDirectory) {
    settleLeaf(page, settlement);
  } else if (settlement.descend) {
    requireInvariant(settlement.tracksCompletion, "an entry was descended without tracking its completion");
    enter(page, progress, name, statBuffer);  // may move `directory`
  } else if (settlement.tracksCompletion) {
    completeUnwalked(page, statBuffer);
  }
  progress.note();
}

void DescriptorTreeWalk::enter(WalkPage& page, WalkProgress& progress, const char* name,
                               const struct stat& statBuffer) {
  // The walk stays on the root's device. A directory on another one, such as a mount point, is
  // completed with a count of 1 and no issue.
  if (statBuffer.st_dev != frames_[0].statBuffer.st_dev) {
    return completeUnwalked(page, statBuffer);
  }
  // Opened before push, which may move the frames: `name` points into the parent's list. The
  // failure paths also need the parent to be innermost still, as it is the one they credit.
  const auto opened = openDirectoryAt(frames_[depth_ - 1].descriptor, name, HardlinkID::fromStat(statBuffer));
  if (!opened) {
    // Reported, then completed as a directory that is not walked, as the ordered walk does.
    page.addIssue(path_, opened.error());
    return completeUnwalked(page, statBuffer);
  }
  push(*opened, statBuffer, path_.size());
  folderWillBeListed(path_, *opened);
  if (const int error = readNames(progress)) {
    page.addIssue(path_, error);
  }
}

void DescriptorTreeWalk::leaveDirectory(WalkPage& page) {
  const std::size_t index = depth_ - 1;
  if (index == 0) {
    return finish(page);
  }
  // The parent is reopened while this directory's descriptor is still open, because the first
  // attempt goes through its "..".
  const int resumeError = index - 1 < lowestOpen_ ? reopen(index - 1) : 0;
  Frame& left = frames_[index];
  closeDirectoryDescriptor(left.descriptor);
  // Popped before crediting, so that the count goes to the parent. A directory with two tracked
  // files completes with 3, itself included, and adds 3 to its parent. The popped frame stays in
  // the vector, so `left` remains valid.
  depth_ = index;
  path_.resize(left.pathLength);
  creditInnermost(left.representedNodeCount);
  page.addCompletion(path_, HardlinkID::fromStat(left.statBuffer), left.representedNodeCount);
  if (resumeError != 0) {
    Frame& parent = frames_[index - 1];
    parent.nextName = parent.names.size();  // what is left of it cannot be listed any more
    page.addIssue(directoryPath(index - 1), resumeError);
  }
}

// Reached from an unopened root with no frames, or on leaving the root with one. The root gets no
// completion of its own, just the finished mark.
void DescriptorTreeWalk::finish(WalkPage& page) {
  if (depth_ > 0) {
    closeDirectoryDescriptor(frames_[0].descriptor);
    depth_ = 0;
  }
  page.addFinished();
  phase_ = Phase::finished;
}

void DescriptorTreeWalk::settleLeaf(WalkPage& page, const EntrySettlement& settlement) {
  if (!settlement.tracksCompletion) {
    return;
  }
  // A tracked leaf counts towards its directory even without an identity; the identity decides
  // whether it also gets a completion.
  creditInnermost(1);
  if (settlement.filesystemIdentity) {
    page.addCompletion(path_, *settlement.filesystemIdentity, 1);
  }
}

void DescriptorTreeWalk::completeUnwalked(WalkPage& page, const struct stat& statBuffer) {
  creditInnermost(1);
  page.addCompletion(path_, HardlinkID::fromStat(statBuffer), 1);
}

void DescriptorTreeWalk::creditInnermost(std::int64_t count) {
  std::int64_t& total = frames_[depth_ - 1].representedNodeCount;
  total = checkedAdd(total, count, "a represented-node count overflowed");
}

DescriptorTreeWalk::Frame& DescriptorTreeWalk::push(int descriptor, const struct stat& statBuffer,
                                                    std::size_t pathLength) {
  // Levels from lowestOpen_ to the innermost hold descriptors. At the limit the outermost of them
  // gives its own up, but its frame keeps the names and the position, so it need not be listed
  // again later.
  if (depth_ - lowestOpen_ >= maximumOpenDirectories) {
    closeDirectoryDescriptor(frames_[lowestOpen_].descriptor);
    lowestOpen_ += 1;
  }
  // Frames of directories already left are used again, hence the reset of the fields below.
  if (frames_.size() == depth_) {
    frames_.emplace_back();
  }
  Frame& frame = frames_[depth_++];
  frame.descriptor = descriptor;
  frame.pathLength = pathLength;
  frame.names.clear();
  frame.nextName = 0;
  frame.representedNodeCount = 1;
  frame.statBuffer = statBuffer;
  return frame;
}

int DescriptorTreeWalk::readNames(WalkProgress& progress) {
  Frame& frame = frames_[depth_ - 1];
  // One buffer serves all levels, since a listing is read to its end before the walk goes deeper.
  return readDirectoryNames(frame.descriptor, frame.names, readBuffer_.get(), progress);
}

bool DescriptorTreeWalk::isBeingWalked(const struct stat& statBuffer) const {
  for (std::size_t index = 0; index < depth_; ++index) {
    if (isSameItem(frames_[index].statBuffer, statBuffer)) {
      return true;
    }
  }
  return false;
}

int DescriptorTreeWalk::reopen(std::size_t index) {
  // Set even if opening fails, so leaving this level in turn tries to reopen the one above it.
  lowestOpen_ = index;
  const int below = frames_[index + 1].descriptor;
  // With no descriptor below to go up from, EBADF merely leads on to the path attempt.
  std::expected<int, int> opened =
      below >= 0 ? openDirectoryAt(below, "..", HardlinkID::fromStat(frames_[index].statBuffer)) : std::unexpected(EBADF);
  if (!opened) {
    opened = openAlongPath(index);  // the level below was moved elsewhere meanwhile
  }
  if (!opened) {
    return opened.error();
  }
  frames_[index].descriptor = *opened;
  return 0;
}

std::expected<int, int> DescriptorTreeWalk::openAlongPath(std::size_t index) const {
  std::expected<int, int> opened = openDirectoryAt(AT_FDCWD, rootPath_.c_str(), HardlinkID::fromStat(frames_[0].statBuffer));
  for (std::size_t level = 1; opened && level <= index; ++level) {
    // Skips the slash: between "/r" (2) and "/r/a" (4), the name is the 1 byte at 3. path_ still
    // begins with the path of the directory being left, so it covers these levels.
    const std::size_t start = frames_[level - 1].pathLength + 1;
    const std::string name = path_.substr(start, frames_[level].pathLength - start);
    const std::expected<int, int> next = openDirectoryAt(*opened, name.c_str(), HardlinkID::fromStat(frames_[level].statBuffer));
    ::close(*opened);
    // The previous level is closed by now, so a failure here ends the loop with no descriptor left
    // over.
    opened = next;
  }
  return opened;
}

std::string_view DescriptorTreeWalk::directoryPath(std::size_t index) const {
  // Level 0 is special because its pathLength is the prefix for child paths, which need not be the
  // root path's own length.
  return index == 0 ? std::string_view(rootPath_) : std::string_view(path_).substr(0, frames_[index].pathLength);
}

}  // namespace quorrel
