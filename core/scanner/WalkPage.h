#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <array>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/KeptStat.h"
#include "core/scanner/FilesystemEnumerationEntry.h"
#include "core/scanner/OrderedFilesystemEnumerationStep.h"
#include "core/scanner/WalkedStep.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// A page of a walk's steps, filled on the walk's thread and handed out as steps on the caller's.
// Paths share one buffer and records are plain values, so a page that is cleared and filled again
// allocates nothing per item; the step's own path string is made only when it is handed out.
// A path is kept as its folder part (through its last '/') and its name: consecutive items of one
// folder share the folder part, so a page of a folder's listing holds that long path once, not
// once per item. Of an entry's lstat record it keeps only the fields a scan reads, at little more
// than half the size, and a step keeps only what its kind hands out.
class WalkPage {
 public:
  // Handing a page over costs little beside its steps even at this size, and the pages a scan
  // holds (one filling and one queued per walker) take half what 256 steps each did.
  static constexpr std::size_t capacity = 128;
  // The most steps one item can give: a directory that cannot be entered is handed out, reported
  // and completed.
  static constexpr std::size_t mostStepsPerItem = 3;

  void clear() noexcept {
    size_ = 0;
    pathsSize_ = 0;
    folder_ = {};
    folderListing_ = 0;
    folderRun_ = 0;
  }
  std::size_t size() const noexcept { return size_; }
  bool hasRoomForAnItem() const noexcept { return size_ + mostStepsPerItem <= capacity; }
  // Whether the last step is `finished`.
  bool endsWalk() const noexcept { return size_ > 0 && records_[size_ - 1].kind == Kind::finished; }

  void addEntry(std::string_view path, const struct stat& statBuffer, const EntrySettlement& settlement);
  // The same for the entry at `folder` (through its last '/') followed by `name`, from a walker that
  // knows where its name starts.
  void addEntry(std::string_view folder, std::string_view name, const struct stat& statBuffer,
                const EntrySettlement& settlement);
  // The same for an entry of the walker's listing `listing` (a number it never gives another
  // listing, nor 0), whose folder text stays the same through the listing: the page then takes
  // its folder part for the one it holds without comparing them byte by byte.
  void addListedEntry(std::uint64_t listing, std::string_view folder, std::string_view name,
                      const struct stat& statBuffer, const EntrySettlement& settlement);
  // An item whose lstat failed: handed out with the errno (EIO when there is none) and settled
  // with nothing, as a directory reader reports it.
  void addUnstattableEntry(std::string_view path, int errorNumber);
  void addCompletion(std::string_view path, HardlinkID identity, std::int64_t representedNodeCount);
  // The same for the folder at `folder` (through its last '/') followed by `name`.
  void addCompletion(std::string_view folder, std::string_view name, HardlinkID identity,
                     std::int64_t representedNodeCount);
  // A directory that could not be listed; EIO when there is no errno.
  void addIssue(std::string_view path, int errorNumber);
  void addFinished();

  OrderedFilesystemEnumerationStep step(std::size_t index) const;
  // Whether the step at `index` is an entry with its lstat record or a completion; if so, `step`
  // now reads it in place, valid while the page is neither cleared nor added to. Of its folder
  // identity only the run is set: the reader numbers the pages. Defined below.
  bool readStep(std::size_t index, WalkedStep& step) const;

 private:
  enum class Kind : std::uint8_t { entry, unstattableEntry, completion, issue, finished };
  // A run of bytes in paths_.
  struct Span {
    std::size_t offset = 0;
    std::size_t length = 0;
  };
  // Plain fields only (an identity as its two numbers), so that they can share a union.
  struct EntryFields {
    KeptStat stat;
    std::uint64_t settledDevice;  // the settled identity, with hasSettledIdentity
    std::uint64_t settledInode;
  };
  struct CompletionFields {
    std::uint64_t device;
    std::uint64_t inode;
    std::int64_t representedNodeCount;
  };
  // Pages are what walkers run ahead with, so a step holds no field its kind leaves unused: the
  // kind says which member of the union is set.
  struct Record {
    Kind kind = Kind::finished;
    bool descend = false;  // an entry's settlement, with settledIdentity
    bool tracksCompletion = false;
    bool hasSettledIdentity = false;
    std::uint32_t folderRun = 0;  // which run of steps of one folder part it is in
    Span folder;
    Span name;
    union {
      EntryFields entry;            // entry
      CompletionFields completion;  // completion
      int errorNumber = 0;          // unstattable entry, issue
    };
  };

  Record& add(Kind kind, std::string_view path);
  Record& add(Kind kind, std::string_view folder, std::string_view name);
  // Makes `folder` the folder part the next steps share, unless it is already.
  void holdFolder(std::string_view folder);
  // The next record, of the folder part held and `name`; an entry's settlement is set after.
  Record& place(Kind kind, std::string_view name);
  void setEntry(Record& record, const struct stat& statBuffer, const EntrySettlement& settlement);
  std::string pathOf(const Record& record) const;
  // Appends to paths_ without a call, but for the rare growth: a walker adds every name through it.
  void appendPath(std::string_view text) {
    if (text.size() > pathsCapacity_ - pathsSize_) {
      growPaths(text.size());
    }
    std::char_traits<char>::copy(paths_.get() + pathsSize_, text.data(), text.size());
    pathsSize_ += text.size();
  }
  void growPaths(std::size_t more);
  std::string_view pathText(Span span) const { return {paths_.get() + span.offset, span.length}; }

  // Written over in place, only with what a step's kind reads: a record cleared for each item
  // took a tenth of adding it.
  std::array<Record, capacity> records_;
  std::size_t size_ = 0;
  std::unique_ptr<char[]> paths_;
  std::size_t pathsSize_ = 0;
  std::size_t pathsCapacity_ = 0;
  Span folder_;  // the folder part of the last path added
  std::uint64_t folderListing_ = 0;  // the listing whose folder folder_ is, when known
  std::uint32_t folderRun_ = 0;  // counts the folder parts held since the page was cleared
};

inline WalkPage::Record& WalkPage::place(Kind kind, std::string_view name) {
  requireInvariant(size_ < capacity, "a walk page overflowed");
  Record& record = records_[size_++];
  record.kind = kind;
  record.folderRun = folderRun_;
  record.folder = folder_;
  record.name = {pathsSize_, name.size()};
  appendPath(name);
  return record;
}

inline void WalkPage::setEntry(Record& record, const struct stat& statBuffer, const EntrySettlement& settlement) {
  record.descend = settlement.descend;
  record.tracksCompletion = settlement.tracksCompletion;
  record.hasSettledIdentity = settlement.filesystemIdentity.has_value();
  const HardlinkID identity = settlement.filesystemIdentity.value_or(HardlinkID{});
  record.entry = {KeptStat::of(statBuffer), identity.dev, identity.ino};
}

// Inline: walkers add every entry of a walk through it.
inline void WalkPage::addListedEntry(std::uint64_t listing, std::string_view folder, std::string_view name,
                                     const struct stat& statBuffer, const EntrySettlement& settlement) {
  if (listing != folderListing_) {
    holdFolder(folder);
    folderListing_ = listing;
  }
  setEntry(place(Kind::entry, name), statBuffer, settlement);
}

// Inline: the producer reads every entry of a walk through it.
inline bool WalkPage::readStep(std::size_t index, WalkedStep& step) const {
  const Record& record = records_[index];
  switch (record.kind) {
    case Kind::entry:
      step.kind = WalkedStep::Kind::entry;
      step.stat = &record.entry.stat;
      step.descend = record.descend;
      step.tracksCompletion = record.tracksCompletion;
      break;
    case Kind::completion:
      step.kind = WalkedStep::Kind::completion;
      step.identity = HardlinkID{record.completion.device, record.completion.inode};
      step.representedNodeCount = record.completion.representedNodeCount;
      break;
    case Kind::unstattableEntry:
    case Kind::issue:
    case Kind::finished: return false;
  }
  step.folder = pathText(record.folder);
  step.folderIdentity.run = record.folderRun;
  step.name = pathText(record.name);
  return true;
}

}  // namespace quorrel
