/*
 * Stands in for the disk in analysis tests by answering metadata, content and extent queries from
 * a map of paths to shared file records. A test adds roots and files, takes snapshot() as the
 * indexed tree and passes readers() to the calculator. Since records are shared, a change made
 * through the pointer from add(), or from the beforeRead hook, shows in the next query. An
 * observation taken earlier then no longer matches, and reading by it fails as it would for a
 * changed file.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "tests/core/analysis/AnalysisTestSupport.h"

namespace quorrel::testing {

// One file of the fake disk; hard links are several paths holding one FakeFile.
struct FakeFile {
  std::string content;
  // Zero asks add() to pick a number; two files given the same inode and device look like one
  // object.
  std::uint64_t inode = 0;
  std::uint64_t device = 1;
  std::int64_t allocatedBytes = 4096;
  // Used for both modification and change time, so raising it makes earlier observations of the
  // file out of date.
  std::int64_t modifiedSeconds = 1;
  DuplicateFileResidency residency = DuplicateFileResidency::resident;
  bool isRegular = true;
  bool metadataFails = false;
  // Fails content reads only; metadata is still answered.
  bool contentFails = false;
  // Extents by inode are answered from here; absent: the extent query fails.
  std::optional<std::vector<DuplicatePhysicalExtent>> extents = std::nullopt;
};

// An in-memory file system behind all three reader protocols, with counters and hooks, so that a
// run can be driven through every road without touching a disk. Not for several threads.
class FakeDuplicateDisk final : public DuplicateFileMetadataReading,
                                public DuplicateContentReading,
                                public DuplicateExtentReading {
 public:
  // Adds a file at `path` (below a root added with addRoot) and returns it for changes.
  std::shared_ptr<FakeFile> add(const std::string& path, FakeFile file) {
    // A number set by the test is kept. Picked numbers start at 100, so explicit ones stay clear
    // of them when they are below that.
    if (file.inode == 0) {
      file.inode = nextInode_++;
    }
    auto shared = std::make_shared<FakeFile>(std::move(file));
    files_[path] = shared;
    return shared;
  }
  // A second path of the same object.
  void link(const std::string& existing, const std::string& path) { files_[path] = files_.at(existing); }
  // This is the device deviceID() reports for the root; each file carries its own in
  // FakeFile::device.
  void addRoot(const std::string& path, std::uint64_t device = 1) { rootDevices_[path] = device; }

  // The snapshot of `rootPath`: every added file below it, directories made from the paths.
  IndexNode snapshot(const std::string& rootPath) const {
    Directory root;
    for (const auto& [path, file] : files_) {
      // The added slash keeps a sibling such as "/first2/a" out of the snapshot of "/first", while
      // "/first/a" goes in as "a".
      if (path.starts_with(rootPath + "/")) {
        root.insert(path.substr(rootPath.size() + 1));
      }
    }
    return root.node(rootPath.substr(rootPath.rfind('/') + 1));
  }

  DuplicateAnalysisCalculator::Readers readers() const { return {*this, *this, *this}; }

  std::expected<std::uint64_t, DuplicateFileReaderError> deviceID(const std::string& path) const override {
    const auto found = rootDevices_.find(path);
    if (found == rootDevices_.end()) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    return found->second;
  }

  std::expected<DuplicatePathObservation, DuplicateFileReaderError> metadata(const std::string& path) const override {
    // Counts failed queries too, and the query that rangeDigest makes for itself.
    metadataReads += 1;
    const auto found = files_.find(path);
    if (found == files_.end() || found->second->metadataFails) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    const FakeFile& file = *found->second;
    if (!file.isRegular) {
      return std::unexpected(DuplicateFileReaderError::notRegularFile);
    }
    DuplicatePathObservation observation;
    observation.path = path;
    observation.identity = {file.device, file.inode};
    observation.logicalBytes = std::ssize(file.content);
    observation.allocatedBytes = file.allocatedBytes;
    // Stays 1 even for a file with several paths; it is the equal identity that shows them to be
    // one object.
    observation.linkCount = 1;
    observation.modificationTime = {file.modifiedSeconds, 0};
    observation.changeTime = {file.modifiedSeconds, 0};
    observation.residency = file.residency;
    return observation;
  }

  std::expected<DuplicateContentDigest, DuplicateFileReaderError> rangeDigest(
      const DuplicatePathObservation& observation, std::int64_t offset, std::int64_t length, std::int64_t,
      const std::function<bool()>& isCancelled) const override {
    contentReads += 1;
    // Runs before the cancellation and version checks, so a hook that changes the file or requests
    // a stop affects this very read.
    if (beforeRead) {
      beforeRead(observation.path);
    }
    if (isCancelled && isCancelled()) {
      return std::unexpected(DuplicateFileReaderError::cancelled);
    }
    // Looks the file up afresh and compares it with the caller's observation. A match also means
    // the path exists, so files_.at cannot throw.
    const auto now = metadata(observation.path);
    if (!now || !now->matchesVersion(observation) || files_.at(observation.path)->contentFails) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    const std::string& content = files_.at(observation.path)->content;
    // Size, offset and length go in ahead of the bytes: for all of "same" that is 4, 0, 4 and then
    // the text. Equal bytes from files of different sizes or at other offsets therefore digest
    // differently. The range must lie within the content, as subspan does not check it.
    Sha256 digest;
    digest.updateBigEndian(std::ssize(content));
    digest.updateBigEndian(offset);
    digest.updateBigEndian(length);
    digest.update(std::as_bytes(std::span(content).subspan(static_cast<std::size_t>(offset),
                                                           static_cast<std::size_t>(length))));
    return DuplicateContentDigest{length, digest.finish()};
  }
  std::expected<DuplicateContentDigest, DuplicateFileReaderError> sampleDigest(
      const DuplicatePathObservation&, std::int64_t, const std::function<bool()>&) const override {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);  // the engine never asks
  }
  std::expected<DuplicateContentDigest, DuplicateFileReaderError> fullDigest(
      const DuplicatePathObservation&, std::int64_t, const std::function<bool()>&) const override {
    return std::unexpected(DuplicateFileReaderError::metadataUnavailable);  // the engine never asks
  }

  std::expected<std::vector<DuplicatePhysicalExtent>, DuplicateFileReaderError> extents(
      const DuplicatePathObservation& observation, const std::function<bool()>&) const override {
    extentReads += 1;
    const auto found = files_.find(observation.path);
    // An empty list is a valid answer; only a missing one fails.
    if (found == files_.end() || !found->second->extents) {
      return std::unexpected(DuplicateFileReaderError::metadataUnavailable);
    }
    return *found->second->extents;
  }

  mutable int metadataReads = 0;
  mutable int contentReads = 0;
  mutable int extentReads = 0;
  // Runs before every content read with the path read.
  std::function<void(const std::string& path)> beforeRead;

 private:
  struct Directory {
    std::map<std::string, Directory> directories;
    std::vector<std::string> files;

    void insert(const std::string& relative) {
      const auto slash = relative.find('/');
      if (slash == std::string::npos) {
        files.push_back(relative);
      } else {
        // Takes off one path part per call: "x/y/z" goes to directory x as "y/z", then to y as the
        // file "z". operator[] makes a directory the first time it is named.
        directories[relative.substr(0, slash)].insert(relative.substr(slash + 1));
      }
    }
    IndexNode node(const std::string& name) const {
      IndexNode directory = directoryNode(name);
      for (const auto& [childName, child] : directories) {
        directory.addChild(child.node(childName));
      }
      for (const std::string& file : files) {
        // Passes 1 whatever the content, so the real length is found only through metadata().
        directory.addChild(indexFileNode(file, 1));
      }
      return directory;
    }
  };

  std::map<std::string, std::shared_ptr<FakeFile>> files_;
  std::map<std::string, std::uint64_t> rootDevices_;
  std::uint64_t nextInode_ = 100;
};

}  // namespace quorrel::testing
