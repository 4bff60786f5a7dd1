// The reading half of BaselineCodec. Every read checks the bytes left first, so no damaged or
// hostile file can make the reader look past its end, go deeper than the depth limit or reserve
// more room than the file could fill.
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "core/documents/baseline/BaselineFormat.h"
#include "core/documents/baseline/BaselineString.h"
#include "core/documents/baseline/BaselineVarint.h"
#include "core/index/metadata/FilesystemRootIdentity.h"
#include "platform/fs/FilePath.h"
#include "platform/memory/HugePages.h"

namespace quorrel {
namespace {

namespace format = baselineformat;
namespace flag = baselineformat::flag;

using Error = BaselineDecodeError;
using Malformation = BaselineMalformation;
using KeyBinding = BaselineMetadataSnapshot::KeyByDepthFirstIndex::value_type;
template <typename T>
using Result = std::expected<T, Error>;

constexpr std::uint64_t kLargestSigned = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

std::int64_t clampedToSigned(std::uint64_t value) noexcept {
  return static_cast<std::int64_t>(std::min(value, kLargestSigned));
}

// Checks the 16-byte header's magic and version in the reader's order; answers the version.
Result<std::uint8_t> readVersion(std::string_view bytes) {
  if (bytes.size() < format::kMagic.size() + 1) {
    return std::unexpected(Error::truncated());
  }
  if (bytes.substr(0, format::kMagic.size()) != format::kMagic) {
    return std::unexpected(Error::badMagic());
  }
  const auto version = static_cast<std::uint8_t>(bytes[format::kMagic.size()]);
  if (version < format::kOldestVersion || version > format::kCurrentVersion) {
    return std::unexpected(Error::unsupportedVersion(version));
  }
  if (bytes.size() < format::kHeaderLength) {
    return std::unexpected(Error::truncated());
  }
  return version;
}

Result<Timestamp> readHeaderDate(std::string_view bytes) {
  if (auto date = format::dateFromBytes(bytes.data() + format::kMagic.size() + 1)) {
    return *date;
  }
  return std::unexpected(Error::malformed(Malformation::invalidDate));
}

// Items of a file that may carry metadata, for reserving the tables once: the header's file count
// and a little for the folders, but never more than the bytes left could describe (six bytes at
// least per item with a record), so a false count cannot make the reader reserve much.
std::size_t expectedRecordCount(std::int64_t headerFileCount, std::size_t bytesLeft) {
  constexpr std::size_t kSmallestItemWithRecord = 6;
  const auto files = static_cast<std::size_t>(headerFileCount);
  return std::min(files + files / 8 + 16, bytesLeft / kSmallestItemWithRecord);
}

// The body of one file: a cursor over its bytes and what the tree walk gathers.
class BodyReader {
 public:
  BodyReader(std::string_view bytes, std::uint8_t version, BaselineCodec::ItemRecords records)
      : bytes_(bytes),
        cursor_(format::kHeaderLength),
        withMetadata_(version >= 2),
        keepsRecords_(records == BaselineCodec::ItemRecords::kept) {}

  Result<BaselineDocument> read(Timestamp createdAt) {
    BaselineDocument document;
    document.createdAt = createdAt;
    auto fileCount = signedVarint();
    if (!fileCount) return std::unexpected(fileCount.error());
    auto totalBytes = varint();
    if (!totalBytes) return std::unexpected(totalBytes.error());
    auto volumeKey = string();
    if (!volumeKey) return std::unexpected(volumeKey.error());
    auto appVersion = string();
    if (!appVersion) return std::unexpected(appVersion.error());
    document.fileCount = *fileCount;
    headerFileCount_ = *fileCount;
    document.totalBytes = clampedToSigned(*totalBytes);
    document.volumeKey = std::move(*volumeKey);
    document.appVersion = std::move(*appVersion);

    std::string rootIdentity;
    FilesystemMetadataCoverage& coverage = document.metadata.coverage;
    if (withMetadata_) {
      auto identity = string();
      if (!identity) return std::unexpected(identity.error());
      rootIdentity = std::move(*identity);
      if (auto read = readCoverage(coverage); !read) return std::unexpected(read.error());
    }
    sharedRootIdentity_ = std::make_shared<const FilesystemRootIdentity>(rootIdentity);
    if (auto read = tree(document.root); !read) {
      return std::unexpected(read.error());
    }
    document.integrity = {document.fileCount, decodedFileCount_, document.totalBytes, decodedTotalBytes_};
    records_.fileKeyed();  // a later hard link takes the earlier one's place
    document.metadata.metadataByKey = std::move(records_);
    document.metadata.keyByDepthFirstIndex = std::move(keyByDepthFirstIndex_);
    if (withMetadata_ && !rootIdentity.empty()) {
      document.metadata.rootIdentityValue = std::move(rootIdentity);
    }
    coverage.capturedAssociationCount = recordCount_;
    return document;
  }

 private:
  std::size_t remaining() const noexcept { return bytes_.size() - cursor_; }

  // Inline in every caller, like byte(): a node's fields are a dozen of them, and a result made
  // out of line is handed back through memory.
  [[gnu::always_inline]] Result<std::uint64_t> varint() {
    auto value = readVarint(bytes_, cursor_);
    if (!value) {
      return std::unexpected(value.error() == VarintError::truncated ? Error::truncated()
                                                                     : Error::malformed(Malformation::varintOverflow));
    }
    return *value;
  }

  // A varint that must fit a signed 64-bit value.
  Result<std::int64_t> signedVarint() {
    auto value = varint();
    if (!value) return std::unexpected(value.error());
    if (*value > kLargestSigned) return std::unexpected(Error::malformed(Malformation::numberTooLarge));
    return static_cast<std::int64_t>(*value);
  }

  [[gnu::always_inline]] Result<std::uint8_t> byte() {
    if (remaining() < 1) return std::unexpected(Error::truncated());
    return static_cast<std::uint8_t>(bytes_[cursor_++]);
  }

  Result<std::string> string() {
    std::string text;
    if (auto read = stringInto(text); !read) return std::unexpected(read.error());
    return text;
  }

  // A string read straight into its place: a name is not moved again after it is read.
  Result<void> stringInto(std::string& out) {
    auto length = signedVarint();
    if (!length) return std::unexpected(length.error());
    if (remaining() < static_cast<std::uint64_t>(*length)) return std::unexpected(Error::truncated());
    const std::string_view stored = bytes_.substr(cursor_, static_cast<std::size_t>(*length));
    cursor_ += stored.size();
    if (!readBaselineString(stored, out)) return std::unexpected(Error::malformed(Malformation::invalidText));
    return {};
  }

  [[gnu::always_inline]] Result<Timestamp> date() {
    if (remaining() < sizeof(double)) return std::unexpected(Error::truncated());
    const auto date = format::dateFromBytes(bytes_.data() + cursor_);
    cursor_ += sizeof(double);
    if (!date) return std::unexpected(Error::malformed(Malformation::invalidDate));
    return *date;
  }

  Result<void> readCoverage(FilesystemMetadataCoverage& coverage) {
    auto policy = byte();
    if (!policy) return std::unexpected(policy.error());
    switch (*policy) {
      case format::kPolicyDisabled:
        coverage.policy = FilesystemMetadataCapturePolicy::disabled();
        break;
      case format::kPolicyBounded: {
        auto maximumItems = varint();
        if (!maximumItems) return std::unexpected(maximumItems.error());
        coverage.policy = FilesystemMetadataCapturePolicy::bounded(clampedToSigned(*maximumItems));
        break;
      }
      case format::kPolicyUnbounded:
        coverage.policy = FilesystemMetadataCapturePolicy::unbounded();
        break;
      default:
        return std::unexpected(Error::malformed(Malformation::invalidCapturePolicy));
    }
    for (std::int64_t* count : {&coverage.observationCount, &coverage.unavailableObservationCount,
                                &coverage.policyDisabledObservationCount, &coverage.budgetExceededObservationCount}) {
      auto value = varint();
      if (!value) return std::unexpected(value.error());
      *count = clampedToSigned(*value);
    }
    return {};
  }

  // The root and its subtree, in pre-order, with an explicit stack: a tree at the depth limit
  // would need more of a thread's stack than a worker may have.
  Result<void> tree(BaselineNode& root) {
    auto rootChildren = nodeFields(root);
    if (!rootChildren) return std::unexpected(rootChildren.error());
    // The folders on the path to the item being read, each with the number of children its file
    // states. Each folder's room is reserved before its first child is read and every child is
    // made in place as it is read, so the pointers stay valid and each node is written once.
    struct Frame {
      BaselineNode* folder;
      std::size_t childCount;
    };
    std::vector<Frame> path;
    if (*rootChildren > 0) path.push_back({&root, *rootChildren});
    while (!path.empty()) {
      const Frame& frame = path.back();
      std::vector<BaselineNode>& siblings = frame.folder->children;
      if (siblings.size() == frame.childCount) {
        path.pop_back();
        continue;
      }
      if (static_cast<std::int64_t>(path.size()) > BaselineCodec::kMaximumDepth) {
        return std::unexpected(Error::malformed(Malformation::treeTooDeep));
      }
      BaselineNode& child = siblings.emplace_back();
      auto childCount = nodeFields(child);
      if (!childCount) return std::unexpected(childCount.error());
      if (!isSinglePathComponent(child.name)) {
        return std::unexpected(Error::malformed(Malformation::invalidName));
      }
      if (siblings.size() > 1 && !(siblings[siblings.size() - 2].name < child.name)) {
        return std::unexpected(Error::malformed(Malformation::namesNotAscending));
      }
      if (*childCount > 0) path.push_back({&child, *childCount});
    }
    return {};
  }

  // One node's own fields and metadata record, and room for its children; answers their count.
  Result<std::size_t> nodeFields(BaselineNode& out) {
    if (auto name = stringInto(out.name); !name) return std::unexpected(name.error());
    auto kindByte = byte();
    if (!kindByte) return std::unexpected(kindByte.error());
    const std::optional<NodeKind> kind = format::kindFromByte(*kindByte);
    if (!kind) return std::unexpected(Error::malformed(Malformation::invalidKind));
    auto size = varint();
    if (!size) return std::unexpected(size.error());
    out.kind = *kind;
    out.size = clampedToSigned(*size);
    if (out.kind != NodeKind::directory) {
      decodedFileCount_ += 1;
      decodedTotalBytes_ = clampedToSigned(static_cast<std::uint64_t>(decodedTotalBytes_) + out.size);
    }
    const std::uint64_t depthFirstIndex = nextDepthFirstIndex_++;
    if (withMetadata_) {
      if (auto read = metadataRecord(depthFirstIndex); !read) return std::unexpected(read.error());
    }
    auto childCount = signedVarint();
    if (!childCount) return std::unexpected(childCount.error());
    const auto count = static_cast<std::uint64_t>(*childCount);
    // Every child takes at least four bytes (a name, a kind, a size and a count of one each).
    if (count > BaselineCodec::kMaximumChildCount || count > remaining() / 4) {
      return std::unexpected(Error::malformed(Malformation::tooManyChildren));
    }
    if (count > 0 && out.kind != NodeKind::directory) {
      return std::unexpected(Error::malformed(Malformation::fileWithChildren));
    }
    out.children.reserve(static_cast<std::size_t>(count));
    return static_cast<std::size_t>(count);
  }

  Result<void> metadataRecord(std::uint64_t depthFirstIndex) {
    auto flags = varint();
    if (!flags) return std::unexpected(flags.error());
    if ((*flags & flag::kPresent) == 0) {
      return {};
    }
    recordCount_ += 1;
    if (!keepsRecords_) {
      // Read into one scratch record, as strictly as a kept one, and dropped; what an earlier
      // record left in it changes nothing, so it is not cleared.
      return recordFields(*flags, checkedRecord_);
    }
    if (keyByDepthFirstIndex_.empty()) {
      const std::size_t expected = expectedRecordCount(headerFileCount_, remaining());
      keyByDepthFirstIndex_.reserve(expected);
      adviseHugePages(keyByDepthFirstIndex_.data(), keyByDepthFirstIndex_.capacity() * sizeof(KeyBinding));
      records_.reserve(expected);
    }
    FilesystemItemMetadata& record = records_.add();
    if (auto read = recordFields(*flags, record); !read) return read;
    keyByDepthFirstIndex_.emplace_back(depthFirstIndex, record.identity.metadataKey());
    records_.keyLast(keyByDepthFirstIndex_.back().second);
    return {};
  }

  // The completeness and then the fields whose flags are set.
  Result<void> recordFields(std::uint64_t flags, FilesystemItemMetadata& record) {
    auto completeness = byte();
    if (!completeness) return std::unexpected(completeness.error());
    const auto knownCompleteness = filesystemMetadataCompletenessFromRawValue(*completeness);
    if (!knownCompleteness) return std::unexpected(Error::malformed(Malformation::invalidCompleteness));
    record.completeness = *knownCompleteness;
    return metadataFields(flags, record);
  }

  // The fields whose flags are set, in the file's order.
  Result<void> metadataFields(std::uint64_t flags, FilesystemItemMetadata& record) {
    FilesystemItemIdentity& identity = record.identity;
    const auto has = [flags](std::uint64_t bit) { return (flags & bit) != 0; };
    if (identity.sharedRootIdentity != sharedRootIdentity_) {  // the scratch record keeps it
      identity.sharedRootIdentity = sharedRootIdentity_;
    }
    if (has(flag::kOwnRootIdentity)) {
      auto own = string();
      if (!own) return std::unexpected(own.error());
      identity.sharedRootIdentity = std::make_shared<const FilesystemRootIdentity>(std::move(*own));
    }
    if (has(flag::kDeviceAndInode)) {
      auto device = varint();
      if (!device) return std::unexpected(device.error());
      auto inode = varint();
      if (!inode) return std::unexpected(inode.error());
      identity.device = *device;
      identity.inode = *inode;
    }
    if (has(flag::kGeneration)) {
      auto generation = varint();
      if (!generation) return std::unexpected(generation.error());
      identity.filesystemGeneration = *generation;
    }
    if (has(flag::kFallbackPath)) {
      auto path = string();
      if (!path) return std::unexpected(path.error());
      identity.fallbackPath = std::move(*path);
    }
    if (has(flag::kObservationGeneration)) {
      auto generation = varint();
      if (!generation) return std::unexpected(generation.error());
      identity.observationGeneration = *generation;
    }
    if (has(flag::kLogicalSize)) {
      auto size = varint();
      if (!size) return std::unexpected(size.error());
      record.logicalSize = clampedToSigned(*size);
    }
    if (has(flag::kCreationDate)) {
      auto created = date();
      if (!created) return std::unexpected(created.error());
      record.creationDate = *created;
    }
    if (has(flag::kAccessDate)) {
      auto accessed = date();
      if (!accessed) return std::unexpected(accessed.error());
      record.accessDate = *accessed;
    }
    if (has(flag::kLinkCount)) {
      auto links = varint();
      if (!links) return std::unexpected(links.error());
      record.linkCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(*links, UINT32_MAX));
    }
    if (has(flag::kPermissions)) {
      auto permissions = varint();
      if (!permissions) return std::unexpected(permissions.error());
      record.permissions = static_cast<std::uint16_t>(std::min<std::uint64_t>(*permissions, UINT16_MAX));
    }
    if (has(flag::kResidency)) {
      auto residency = byte();
      if (!residency) return std::unexpected(residency.error());
      record.residency = filesystemItemResidencyFromRawValue(*residency);
      if (!record.residency) return std::unexpected(Error::malformed(Malformation::invalidResidency));
    }
    return {};
  }

  std::string_view bytes_;
  std::size_t cursor_;
  bool withMetadata_;
  bool keepsRecords_;
  SharedRootIdentity sharedRootIdentity_;
  std::int64_t headerFileCount_ = 0;
  std::uint64_t nextDepthFirstIndex_ = 0;
  std::int64_t decodedFileCount_ = 0;
  std::int64_t decodedTotalBytes_ = 0;
  std::int64_t recordCount_ = 0;
  BaselineRecordTable records_;
  FilesystemItemMetadata checkedRecord_;  // the records read but not kept
  BaselineMetadataSnapshot::KeyByDepthFirstIndex keyByDepthFirstIndex_;
};

}  // namespace

std::expected<BaselineDocument, BaselineDecodeError> BaselineCodec::decode(std::string_view bytes,
                                                                           ItemRecords records) {
  auto version = readVersion(bytes);
  if (!version) return std::unexpected(version.error());
  auto createdAt = readHeaderDate(bytes);
  if (!createdAt) return std::unexpected(createdAt.error());
  return BodyReader(bytes, *version, records).read(*createdAt);
}

std::expected<Timestamp, BaselineDecodeError> BaselineCodec::peekCreatedAt(std::string_view bytes) {
  if (bytes.size() < format::kHeaderLength) {
    return std::unexpected(Error::truncated());
  }
  auto version = readVersion(bytes.substr(0, format::kHeaderLength));
  if (!version) return std::unexpected(version.error());
  return readHeaderDate(bytes);
}

}  // namespace quorrel
