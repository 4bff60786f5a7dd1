/*
 * Packs a walk's steps into a page and rebuilds them as values that own their paths. Adding a step
 * splits its path after the last slash, reuses the held folder text when it matches, and appends
 * the name to the shared buffer; step() joins both parts again and picks the result by the
 * record's kind. Records refer to text by offset, so they stay valid when the buffer moves to a
 * larger one.
 */
#include "core/scanner/WalkPage.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "core/scanner/DirectoryReadIssue.h"
#include "platform/fs/FileError.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// A failure reported without an errno is kept as EIO, so that a failed step never carries 0.
int errnoOrIO(int errorNumber) { return errorNumber == 0 ? EIO : errorNumber; }

// Where the name starts: after the last '/', else at 0.
std::size_t nameStartOf(std::string_view path) {
  const std::size_t slash = lastSlashIn(path);
  return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

// For "/a/b" the folder part is "/a/" and the name "b"; a path without a slash has an empty folder
// part.
WalkPage::Record& WalkPage::add(Kind kind, std::string_view path) {
  const std::size_t nameStart = nameStartOf(path);
  return add(kind, {path.data(), nameStart}, {path.data() + nameStart, path.size() - nameStart});
}

// Only the folder held last is compared: steps from folders A, B, A on a cleared page store A's
// text twice and get runs 1, 2 and 3.
void WalkPage::holdFolder(std::string_view folder) {
  if (folder != pathText(folder_)) {
    folder_ = {pathsSize_, folder.size()};
    appendPath(folder);
    // The held text no longer belongs to the listing noted before. If that number stayed,
    // addListedEntry would skip holding its folder and file the name under this one.
    folderListing_ = 0;
    folderRun_ += 1;
  }
}

WalkPage::Record& WalkPage::add(Kind kind, std::string_view folder, std::string_view name) {
  holdFolder(folder);
  Record& record = place(kind, name);
  // Records are reused without being cleared, so flags left by an earlier entry in this slot must
  // be reset.
  record.descend = false;
  record.tracksCompletion = false;
  record.hasSettledIdentity = false;
  return record;
}

// Doubling keeps repeated growth rare: 200 more bytes on a full 4096 give 8192, while 10000 bytes
// on an empty page give exactly 10000. The old buffer is freed here, so views into it, such as
// those readStep hands out, end.
void WalkPage::growPaths(std::size_t more) {
  constexpr std::size_t fewest = 4096;  // a page's names and a few folders
  const std::size_t grownCapacity = std::max({fewest, pathsCapacity_ * 2, pathsSize_ + more});
  auto grown = std::make_unique_for_overwrite<char[]>(grownCapacity);
  std::char_traits<char>::copy(grown.get(), paths_.get(), pathsSize_);
  paths_ = std::move(grown);
  pathsCapacity_ = grownCapacity;
}

std::string WalkPage::pathOf(const Record& record) const {
  // The length the call is given may exceed the one asked for (g++ 12 passes the new capacity).
  const std::size_t length = record.folder.length + record.name.length;
  std::string path;
  path.resize_and_overwrite(length, [&](char* text, std::size_t) {
    std::char_traits<char>::copy(text, paths_.get() + record.folder.offset, record.folder.length);
    std::char_traits<char>::copy(text + record.folder.length, paths_.get() + record.name.offset, record.name.length);
    return length;
  });
  return path;
}

void WalkPage::addEntry(std::string_view path, const struct stat& statBuffer, const EntrySettlement& settlement) {
  const std::size_t nameStart = nameStartOf(path);
  addEntry({path.data(), nameStart}, {path.data() + nameStart, path.size() - nameStart}, statBuffer, settlement);
}

void WalkPage::addEntry(std::string_view folder, std::string_view name, const struct stat& statBuffer,
                        const EntrySettlement& settlement) {
  holdFolder(folder);
  setEntry(place(Kind::entry, name), statBuffer, settlement);
}

void WalkPage::addUnstattableEntry(std::string_view path, int errorNumber) {
  add(Kind::unstattableEntry, path).errorNumber = errnoOrIO(errorNumber);
}

void WalkPage::addCompletion(std::string_view path, HardlinkID identity, std::int64_t representedNodeCount) {
  add(Kind::completion, path).completion = {identity.dev, identity.ino, representedNodeCount};
}

void WalkPage::addCompletion(std::string_view folder, std::string_view name, HardlinkID identity,
                             std::int64_t representedNodeCount) {
  add(Kind::completion, folder, name).completion = {identity.dev, identity.ino, representedNodeCount};
}

void WalkPage::addIssue(std::string_view path, int errorNumber) {
  add(Kind::issue, path).errorNumber = errnoOrIO(errorNumber);
}

void WalkPage::addFinished() { add(Kind::finished, {}); }

// `index` must be below size(); it is not checked, and a slot beyond may hold a step from before
// the last clear.
OrderedFilesystemEnumerationStep WalkPage::step(std::size_t index) const {
  const Record& record = records_[index];
  switch (record.kind) {
    case Kind::entry: {
      const std::optional<HardlinkID> identity =
          record.hasSettledIdentity ? std::optional(HardlinkID{record.entry.settledDevice, record.entry.settledInode})
                                    : std::nullopt;
      // Made in place: the step is handed out for every item.
      return OrderedFilesystemEnumerationStep(std::in_place_type<FilesystemEnumerationEntry>, pathOf(record),
                                              record.entry.stat.toStat(), std::nullopt,
                                              EntrySettlement{record.descend, record.tracksCompletion, identity});
    }
    case Kind::unstattableEntry:
      return FilesystemEnumerationEntry{pathOf(record), std::nullopt, record.errorNumber, EntrySettlement{}};
    case Kind::completion:
      return FilesystemDirectoryCompletionCandidate{pathOf(record),
                                                    HardlinkID{record.completion.device, record.completion.inode},
                                                    record.completion.representedNodeCount};
    case Kind::issue: {
      std::string path = pathOf(record);
      // The error is built first, while `path` still holds its text; the next line moves it away.
      FileError error = FileError::fromErrno(record.errorNumber, directoryListingOperation, path);
      return DirectoryReadIssue{std::move(path), std::move(error)};
    }
    case Kind::finished: break;
  }
  return EnumerationFinished{};
}

}  // namespace quorrel
