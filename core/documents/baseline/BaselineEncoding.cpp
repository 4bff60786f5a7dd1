// The writing half of BaselineCodec.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

#include "core/documents/baseline/BaselineCodec.h"
#include "core/documents/baseline/BaselineFormat.h"
#include "core/documents/baseline/BaselineString.h"
#include "core/documents/baseline/BaselineVarint.h"
#include "platform/memory/HugePages.h"

namespace quorrel {
namespace {

namespace format = baselineformat;
namespace flag = baselineformat::flag;

constexpr std::uint64_t kLargestTotal = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

std::uint64_t nonNegative(std::int64_t value) noexcept { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

std::uint64_t presenceFlags(const FilesystemItemMetadata& record, std::string_view snapshotRootIdentity) {
  const FilesystemItemIdentity& identity = record.identity;
  const std::string_view ownRootIdentity =
      identity.sharedRootIdentity ? std::string_view(identity.sharedRootIdentity->rawValue()) : std::string_view();
  std::uint64_t flags = flag::kPresent;
  flags |= ownRootIdentity != snapshotRootIdentity ? flag::kOwnRootIdentity : 0;
  flags |= identity.isStable() ? flag::kDeviceAndInode : 0;
  flags |= identity.filesystemGeneration ? flag::kGeneration : 0;
  flags |= identity.fallbackPath ? flag::kFallbackPath : 0;
  flags |= identity.observationGeneration != 0 ? flag::kObservationGeneration : 0;
  flags |= record.logicalSize ? flag::kLogicalSize : 0;
  flags |= record.creationDate ? flag::kCreationDate : 0;
  flags |= record.accessDate ? flag::kAccessDate : 0;
  flags |= record.linkCount ? flag::kLinkCount : 0;
  flags |= record.permissions ? flag::kPermissions : 0;
  flags |= record.residency ? flag::kResidency : 0;
  return flags;
}

// The small fields of one item, gathered on the stack and appended to the file in one go:
// appending each of them to the file's string on its own costs more than encoding it. Strings
// go straight to the file after what was gathered before them.
class FieldBuffer {
 public:
  explicit FieldBuffer(std::string& out) : out_(out) {}

  void byte(std::uint8_t value) noexcept { *at_++ = static_cast<char>(value); }
  void varint(std::uint64_t value) noexcept { at_ = writeVarint(at_, value); }
  void date(Timestamp value) noexcept { at_ = format::writeDate(at_, value); }
  void string(std::string_view bytes) {
    flush();
    appendBaselineString(out_, bytes);
  }
  void flush() {
    out_.append(buffer_, static_cast<std::size_t>(at_ - buffer_));
    at_ = buffer_;
  }

 private:
  // The most an item writes after its name when its record holds no string: ten varints (size,
  // eight of the record, child count), three bytes (kind, completeness, residency), two dates.
  static constexpr std::size_t kRoom = 10 * kLongestVarint + 3 + 2 * format::kDateLength;

  std::string& out_;
  char buffer_[kRoom]{};  // zeroed only to quiet a false "may be used uninitialized" of g++ 12
  char* at_ = buffer_;
};

void writeMetadataRecord(FieldBuffer& out, const FilesystemItemMetadata& record,
                         std::string_view snapshotRootIdentity) {
  const FilesystemItemIdentity& identity = record.identity;
  const std::uint64_t flags = presenceFlags(record, snapshotRootIdentity);
  out.varint(flags);
  out.byte(static_cast<std::uint8_t>(record.completeness));
  if ((flags & flag::kOwnRootIdentity) != 0) {
    out.string(identity.sharedRootIdentity ? identity.sharedRootIdentity->rawValue() : "");
  }
  if ((flags & flag::kDeviceAndInode) != 0) {
    out.varint(*identity.device);
    out.varint(*identity.inode);
  }
  if ((flags & flag::kGeneration) != 0) {
    out.varint(*identity.filesystemGeneration);
  }
  if ((flags & flag::kFallbackPath) != 0) {
    out.string(*identity.fallbackPath);
  }
  if ((flags & flag::kObservationGeneration) != 0) {
    out.varint(identity.observationGeneration);
  }
  if ((flags & flag::kLogicalSize) != 0) {
    out.varint(nonNegative(*record.logicalSize));
  }
  if ((flags & flag::kCreationDate) != 0) {
    out.date(*record.creationDate);
  }
  if ((flags & flag::kAccessDate) != 0) {
    out.date(*record.accessDate);
  }
  if ((flags & flag::kLinkCount) != 0) {
    out.varint(*record.linkCount);
  }
  if ((flags & flag::kPermissions) != 0) {
    out.varint(*record.permissions);
  }
  if ((flags & flag::kResidency) != 0) {
    out.byte(static_cast<std::uint8_t>(*record.residency));
  }
}

// Writes the nodes of one tree in pre-order after what `out` already holds, and gathers the
// header's totals on the way.
class TreeWriter {
  static constexpr std::size_t kLookahead = 16;

  using Slot = FilesystemMetadataTable::Slot;

  // The children still to write of one folder on the path from the root, and the record slots of
  // children [next, lookedUp), each at its index modulo kLookahead.
  struct Frame {
    std::ranges::subrange<IndexNodeChildren::Iterator> children;
    std::size_t next = 0;
    std::size_t lookedUp = 0;
    std::array<std::optional<Slot>, kLookahead> slots{};
  };

 public:
  TreeWriter(std::string& out, const FilesystemMetadataSnapshot& metadata, std::string_view snapshotRootIdentity)
      : nodes_(out),
        table_(*metadata.table),
        snapshotRootIdentity_(snapshotRootIdentity),
        hasBindings_(!table_.empty()) {}

  std::expected<void, BaselineEncodeError> write(const IndexNode& root) {
    // About 25 bytes per item with a short name, 55 with a record, and a folder for every eight
    // files or so: a guess on the high side, so that the buffer does not grow. Room reserved and
    // not written costs no memory.
    const auto files = static_cast<std::size_t>(std::min<std::int64_t>(root.fileCount(), 1 << 26));
    nodes_.reserve(nodes_.size() + (files + files / 8 + 16) * (hasBindings_ ? 64 : 32));
    adviseHugePages(nodes_.data(), nodes_.capacity());
    if (auto written = writeNode(root, recordIn(boundSlot(root))); !written) {
      return written;
    }
    std::vector<Frame> stack;
    if (!root.children().empty()) {
      stack.push_back({std::ranges::subrange(root.children())});
    }
    while (!stack.empty()) {
      Frame& frame = stack.back();
      if (frame.next == frame.children.size()) {
        stack.pop_back();
        continue;
      }
      if (frame.next == frame.lookedUp) {
        lookUpRecords(frame);
      }
      const FilesystemItemMetadata* record = recordIn(frame.slots[frame.next % kLookahead]);
      const IndexNodeView child = frame.children[frame.next++];
      if (static_cast<std::int64_t>(stack.size()) > BaselineCodec::kMaximumDepth) {
        return std::unexpected(BaselineEncodeError{BaselineEncodeError::TreeTooDeep{BaselineCodec::kMaximumDepth}});
      }
      if (auto written = writeNode(child, record); !written) {
        return written;
      }
      if (!child.children().empty()) {
        stack.push_back({std::ranges::subrange(child.children())});
      }
    }
    return {};
  }

  std::uint64_t fileCount() const noexcept { return fileCount_; }
  std::uint64_t totalBytes() const noexcept { return totalBytes_; }

 private:
  // Name, kind, size, metadata and child count; the index keeps children in byte order of name,
  // which is the file's order.
  std::expected<void, BaselineEncodeError> writeNode(IndexNodeView node, const FilesystemItemMetadata* record) {
    const IndexNodeChildren& children = node.children();
    if (children.size() > BaselineCodec::kMaximumChildCount) {
      return std::unexpected(BaselineEncodeError{
          BaselineEncodeError::TooManyChildren{std::string(node.name()), BaselineCodec::kMaximumChildCount}});
    }
    FieldBuffer fields(nodes_);
    fields.string(node.name());
    fields.byte(format::kindByte(node.kind()));
    const std::uint64_t size = nonNegative(node.size());
    fields.varint(size);
    if (node.kind() != NodeKind::directory) {
      fileCount_ += 1;
      totalBytes_ = std::min(totalBytes_ + size, kLargestTotal);  // each term is below 2^63: no wrap
    }
    if (record != nullptr) {
      writeMetadataRecord(fields, *record, snapshotRootIdentity_);
    } else {
      fields.byte(0);
    }
    fields.varint(children.size());
    fields.flush();
    return {};
  }

  // The record slots of the next children of `frame`, a batch at a time: each lookup mostly
  // waits for memory, and the lookups of a batch, independent of each other, wait together.
  void lookUpRecords(Frame& frame) const {
    const std::size_t first = frame.next;
    const std::size_t end = std::min(first + kLookahead, frame.children.size());
    for (std::size_t index = first; index < end; ++index) {
      frame.slots[index % kLookahead] = boundSlot(frame.children[index]);
    }
    frame.lookedUp = end;
  }

  std::optional<Slot> boundSlot(IndexNodeView node) const {
    return hasBindings_ ? table_.slotOf(node.storage()) : std::nullopt;
  }

  // The record in the slot, read into one reused record rather than made into a shared one: a
  // million items would pay an allocation and two atomic counts each.
  const FilesystemItemMetadata* recordIn(const std::optional<Slot>& slot) {
    return slot ? &table_.read(*slot, scratch_) : nullptr;
  }

  std::string& nodes_;
  const FilesystemMetadataTable& table_;
  FilesystemItemMetadata scratch_;
  std::string_view snapshotRootIdentity_;
  bool hasBindings_;
  std::uint64_t fileCount_ = 0;
  std::uint64_t totalBytes_ = 0;
};

void appendCapturePolicy(std::string& out, const FilesystemMetadataCapturePolicy& policy) {
  switch (policy.type) {
    case FilesystemMetadataCapturePolicy::Type::disabled:
      out.push_back(static_cast<char>(format::kPolicyDisabled));
      return;
    case FilesystemMetadataCapturePolicy::Type::bounded:
      out.push_back(static_cast<char>(format::kPolicyBounded));
      appendVarint(out, nonNegative(policy.maximumItems));
      return;
    case FilesystemMetadataCapturePolicy::Type::unbounded:
      out.push_back(static_cast<char>(format::kPolicyUnbounded));
      return;
  }
}

}  // namespace

std::expected<std::string, BaselineEncodeError> BaselineCodec::encode(const IndexNode& root,
                                                                      std::string_view volumeKey,
                                                                      Timestamp createdAt,
                                                                      std::string_view appVersion,
                                                                      const FilesystemMetadataSnapshot& metadata) {
  const std::string_view snapshotRootIdentity =
      metadata.rootIdentity ? std::string_view(metadata.rootIdentity->rawValue()) : std::string_view();
  // The body's fields after its two totals.
  std::string fields;
  appendBaselineString(fields, volumeKey);
  appendBaselineString(fields, appVersion);
  appendBaselineString(fields, snapshotRootIdentity);
  const FilesystemMetadataCoverage& coverage = metadata.coverage;
  appendCapturePolicy(fields, coverage.policy);
  appendVarint(fields, nonNegative(coverage.observationCount));
  appendVarint(fields, nonNegative(coverage.unavailableObservationCount));
  appendVarint(fields, nonNegative(coverage.policyDisabledObservationCount));
  appendVarint(fields, nonNegative(coverage.budgetExceededObservationCount));

  // The totals come before the tree but are known only after it: the tree is written behind room
  // for the longest header, which then goes in right before it, and the unused room is closed up
  // within the same buffer (a tree of a million items is 50 MB, not copied to a new one).
  constexpr std::size_t kLongestTwoVarints = 20;
  const std::size_t room = format::kHeaderLength + kLongestTwoVarints + fields.size();
  std::string file(room, '\0');
  TreeWriter tree(file, metadata, snapshotRootIdentity);
  if (auto written = tree.write(root); !written) {
    return std::unexpected(written.error());
  }
  std::string header;
  header.append(format::kMagic);
  header.push_back(static_cast<char>(format::kCurrentVersion));
  format::appendDate(header, createdAt);
  appendVarint(header, tree.fileCount());
  appendVarint(header, tree.totalBytes());
  header.append(fields);
  const std::size_t unused = room - header.size();
  header.copy(file.data() + unused, header.size());
  file.erase(0, unused);
  return file;
}

}  // namespace quorrel
