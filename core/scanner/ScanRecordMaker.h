#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/index/metadata/DeviceScopedIdentitySet.h"
#include "core/index/metadata/FilesystemRootIdentity.h"
#include "core/index/tree/HardlinkID.h"
#include "core/scanner/FilesystemEnumerationEntry.h"
#include "core/scanner/ScanRecord.h"
#include "core/scanner/ScannerEntryRules.h"
#include "core/scanner/KeptStat.h"

namespace quorrel {

// What a scan's records add up to so far, for its progress.
struct ScanRecordCounts {
  std::int64_t excluded = 0;
  std::int64_t filesSeen = 0;  // files and symbolic links
  std::int64_t bytesSeen = 0;  // their allocated bytes, each multiply linked file once
  std::int64_t mountBoundaries = 0;
  std::int64_t identityUnavailable = 0;

  friend bool operator==(const ScanRecordCounts&, const ScanRecordCounts&) = default;
};

// Turns each entry of a walk into a ScanRecord by the scan's rules: the exclusion rules, the kind,
// the allocated size, the names of a multiply linked file met before (which carry its size but add
// none), where a directory stands against the root's file system, and optional metadata within
// the capture policy. One scan, one maker: it remembers the linked files it met.
class ScanRecordMaker {
 public:
  ScanRecordMaker(std::shared_ptr<const ScannerEntryRules> rules, FilesystemMetadataCapturePolicy capturePolicy,
                  std::int64_t metadataItemOffset, SharedRootIdentity metadataRootIdentity,
                  std::uint64_t metadataObservationGeneration);

  struct Made {
    std::optional<ScanRecord> record;  // nothing for an excluded entry
    EntrySettlement settlement;        // how the walk is to settle the entry
  };

  // `path` is the entry's path in the scan's form. `presettled` is the fast walk's decision when it
  // already applied the rules on its own thread: it stands without testing them again.
  Made make(std::string&& path, const struct stat& statBuffer, const std::optional<EntrySettlement>& presettled);

  // The record of an entry that is not excluded, made in place: `record.path` holds its path in
  // the scan's form already, and every other field is written. `descended` says the walk settled
  // the directory to be walked, which it does only on the root's file system. Answers where a
  // directory stands against the root's file system (sameFilesystem for any other entry).
  ScanFilesystemBoundary fill(ScanRecord& record, const KeptStat& stat, bool descended);
  // An entry the walk settled as excluded.
  void countExcluded() { counts_.excluded += 1; }

  const ScanRecordCounts& counts() const { return counts_; }

 private:
  // Counts the observation against the capture policy and writes the record's metadata (only when
  // the policy admits it) and disposition; its path and kind are written already. Inline for a
  // scan that captures none, which is done with it at once.
  void observeMetadata(ScanRecord& record, const KeptStat& stat) {
    const std::int64_t observationsBefore = metadataObservationCount_++;
    if (capturePolicy_.type == FilesystemMetadataCapturePolicy::Type::disabled) {
      return setNoMetadata(record, FilesystemMetadataCaptureDisposition::policyDisabled);
    }
    captureMetadata(record, stat, observationsBefore);
  }
  void captureMetadata(ScanRecord& record, const KeptStat& stat, std::int64_t observationsBefore);
  static void setNoMetadata(ScanRecord& record, FilesystemMetadataCaptureDisposition disposition) {
    // A record written over in place mostly holds none already: no shared pointer to drop then.
    if (record.metadata) {
      record.metadata.reset();
    }
    record.metadataCaptureDisposition = disposition;
  }

  const std::shared_ptr<const ScannerEntryRules> rules_;
  const FilesystemMetadataCapturePolicy capturePolicy_;
  const std::int64_t metadataItemOffset_;
  const SharedRootIdentity metadataRootIdentity_;
  const std::uint64_t metadataObservationGeneration_;

  ScanRecordCounts counts_;
  std::int64_t metadataObservationCount_ = 0;
  // The multiply linked files met, to tell a file's first name from its further ones. Without a
  // primary device each identity sits whole in one flat table: such files are few, their inode
  // numbers far apart.
  DeviceScopedIdentitySet seenHardlinks_;
};

}  // namespace quorrel
