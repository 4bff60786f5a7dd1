#include "core/index/tree/ScanComponentNameTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

constexpr std::size_t kFirstCopyBytesPerName = 32;

}  // namespace


static_assert(sizeof(ScanComponentNameTable::Entry) == 16);

ScanComponentNameTable::Entry::Entry(NodeName keptName, std::uint8_t sightings, std::optional<IndexNode> holder) noexcept
    : name(std::move(keptName)), copyOffset_(kNoCopy), observations(sightings) {
  if (holder) {
    new (&nameHolder_) IndexNode(std::move(*holder));
    holdsNode_ = true;
  }
}

ScanComponentNameTable::Entry& ScanComponentNameTable::Entry::operator=(Entry&& other) noexcept {
  if (this != &other) {
    dropHolder();
    name = std::move(other.name);
    observations = other.observations;
    take(other);
  }
  return *this;
}

void ScanComponentNameTable::Entry::dropHolder() noexcept {
  if (holdsNode_) {
    nameHolder_.~IndexNode();
    copyOffset_ = kNoCopy;
    holdsNode_ = false;
  }
}

void ScanComponentNameTable::Entry::take(Entry& other) noexcept {
  if (other.holdsNode_) {
    new (&nameHolder_) IndexNode(std::move(other.nameHolder_));
    holdsNode_ = true;
    other.dropHolder();
  } else {
    copyOffset_ = std::exchange(other.copyOffset_, kNoCopy);
  }
}

ScanComponentNameTable::ScanComponentNameTable(std::size_t limit)
    : limit_(limit), mask_(std::bit_ceil(2 * limit) - 1) {
  requireInvariant(mask_ <= std::numeric_limits<std::uint32_t>::max(), "a name table beyond its tags' reach");
}

std::size_t ScanComponentNameTable::claimSlot(std::size_t hash) {
  requireInvariant(!isFull(), "a full name table took a name");
  if (!tags_) {
    tags_ = std::make_unique<std::uint32_t[]>(mask_ + 1);
    entries_ = std::make_unique<Entry[]>(mask_ + 1);
    freeSlotTag_ = 0;  // a find before the arrays ended at no slot
  }
  const std::uint32_t tag = tagOf(hash);
  std::size_t index = freeSlot_;
  // Inserting only fills slots: the slot a find for this tag ended at, while still free, is still
  // the first free one of the run.
  if (freeSlotTag_ != tag || tags_[index] != 0) {
    index = home(tag);
    while (tags_[index] != 0) {
      index = (index + 1) & mask_;
    }
  }
  tags_[index] = tag;
  size_ += 1;
  return index;
}

ScanComponentNameTable::Entry& ScanComponentNameTable::insert(std::size_t hash, Entry&& entry) {
  Entry& claimed = entries_[claimSlot(hash)];
  claimed = std::move(entry);
  return claimed;
}

ScanComponentNameTable::Entry& ScanComponentNameTable::insertCopy(std::size_t hash, std::string_view name) {
  requireInvariant(name.size() <= std::numeric_limits<std::uint32_t>::max(), "a copied name longer than 4 GiB");
  if (erasedCopyCount_ >= limit_) {
    compactCopies();
  }
  Entry& claimed = entries_[claimSlot(hash)];
  // A free slot's entry was left empty by clear, erase or the allocation.
  claimed.observations = 1;
  claimed.copyOffset_ = appendCopy(name);
  return claimed;
}

std::uint32_t ScanComponentNameTable::appendCopy(std::string_view name) {
  const auto length = static_cast<std::uint32_t>(name.size());
  const std::size_t offset = copyBytes_;
  const std::size_t end = offset + sizeof length + name.size();
  if (end > copyCapacity_) [[unlikely]] {
    growCopies(end);
  }
  std::memcpy(&copies_[offset], &length, sizeof length);
  std::memcpy(&copies_[offset + sizeof length], name.data(), name.size());
  copyBytes_ = end;
  return static_cast<std::uint32_t>(offset);
}

void ScanComponentNameTable::growCopies(std::size_t byteCount) {
  requireInvariant(byteCount < Entry::kNoCopy, "a name table's copies beyond their offsets' reach");
  // Room at first for as many names as the table holds, of about the length of most long names,
  // so that a scan's table rarely leaves outgrown buffers behind; untouched, the room costs nothing.
  const std::size_t capacity = std::max(byteCount, std::max(2 * copyCapacity_, limit_ * kFirstCopyBytesPerName));
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (copyBytes_ > 0) {
    std::memcpy(grown.get(), copies_.get(), copyBytes_);
  }
  copies_ = std::move(grown);
  copyCapacity_ = capacity;
}

// Erased names leave their copies behind until the table is emptied; a table whose names are
// mostly promoted away, and so never fills, would grow without end without this. Waiting for as
// many erased copies as the table holds names bounds the buffer to twice that many, and pays for
// the pass over every slot.
void ScanComponentNameTable::compactCopies() {
  const std::unique_ptr<char[]> kept = std::exchange(copies_, std::make_unique_for_overwrite<char[]>(copyCapacity_));
  copyBytes_ = 0;
  for (std::size_t index = 0; index <= mask_; ++index) {
    Entry& entry = entries_[index];
    if (tags_[index] != 0 && entry.hasCopy()) {
      entry.copyOffset_ = appendCopy(copyAt(kept.get(), entry.copyOffset_));
    }
  }
  erasedCopyCount_ = 0;
}

// Backward-shift deletion: later slots of the same probe run move up into the gap, so that every
// name stays reachable from its home slot without tombstones.
void ScanComponentNameTable::erase(std::string_view name, std::size_t hash) noexcept {
  const Probe probe = probeFor(name, hash);
  if (!probe.found) {
    return;
  }
  std::size_t gap = probe.slot;
  freeSlotTag_ = 0;
  if (entries_[gap].hasCopy()) {
    erasedCopyCount_ += 1;
  }
  for (std::size_t next = (gap + 1) & mask_; tags_[next] != 0; next = (next + 1) & mask_) {
    // The slot may fill the gap when its home is not cyclically within (gap, next].
    const std::size_t distanceFromHome = (next - home(tags_[next])) & mask_;
    const std::size_t distanceFromGap = (next - gap) & mask_;
    if (distanceFromHome >= distanceFromGap) {
      tags_[gap] = tags_[next];
      entries_[gap] = std::move(entries_[next]);
      gap = next;
    }
  }
  tags_[gap] = 0;
  entries_[gap] = Entry{};
  size_ -= 1;
}

bool ScanComponentNameTable::holdsAt(std::size_t index, std::string_view name) const noexcept {
  return nameOf(entries_[index]) == name;
}

void ScanComponentNameTable::clear() noexcept {
  if (size_ == 0) {
    return;
  }
  for (std::size_t index = 0; index <= mask_; ++index) {
    if (tags_[index] != 0) {
      tags_[index] = 0;
      Entry& entry = entries_[index];
      entry.dropHolder();
      entry.name = NodeName();
      entry.copyOffset_ = Entry::kNoCopy;
    }
  }
  freeSlotTag_ = 0;
  copyBytes_ = 0;
  erasedCopyCount_ = 0;
  size_ = 0;
}

}  // namespace quorrel
