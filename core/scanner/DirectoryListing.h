#pragma once

#include <dirent.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "core/scanner/DirectoryDescriptor.h"
#include "core/scanner/WalkProgress.h"

namespace quorrel {

// A directory's entries as getdents64 writes them, read in full before any is looked at, so that a
// failed read is reported ahead of the entries. Most directories fit in the read buffer: their
// entries are handed out where the kernel wrote them, neither copied nor measured twice. A longer
// one is gathered a read at a time in a block kept for the next.
class DirectoryListing {
 public:
  struct Entry {
    unsigned char type = DT_UNKNOWN;  // DT_UNKNOWN when the file system gives none
    std::string_view name;            // followed by a NUL
  };

  DirectoryListing() : buffer_(new char[directoryReadBufferSize]) {}

  // Reads every entry of `directory`, noting progress as `walker` after every read. The errno of
  // a failed read, else 0; the entries read until then are handed out either way.
  int read(int directory, WalkProgress& progress, std::size_t walker);

  // The next entry but "." and "..", or false after the last.
  bool next(Entry& entry) {
    while (next_ < end_) {
      const auto* record = reinterpret_cast<const struct dirent64*>(next_);
      next_ += record->d_reclen;
      if (isDotOrDotDot(record->d_name)) {
        continue;
      }
      entry = {record->d_type, {record->d_name, nameLength(*record)}};
      return true;
    }
    return false;
  }

 private:
  // The kernel pads a record to 8 bytes past its name's NUL, so the name ends in its last 8 bytes,
  // at their first zero byte: found in one word, not byte by byte. A record is at least 24 bytes,
  // so those 8 start past its inode; the ones before its name are taken as non-zero.
  static std::size_t nameLength(const struct dirent64& record) {
    static_assert(std::endian::native == std::endian::little, "the word's first byte is its lowest");
    constexpr std::size_t nameStart = offsetof(struct dirent64, d_name);
    const std::size_t lastWord = record.d_reclen - 8;
    std::uint64_t word = 0;
    std::memcpy(&word, reinterpret_cast<const char*>(&record) + lastWord, sizeof word);
    if (lastWord < nameStart) {
      word |= (std::uint64_t{1} << (8 * (nameStart - lastWord))) - 1;
    }
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    const std::uint64_t zeroBytes = (word - ones) & ~word & highs;  // exact up to the first zero byte
    return lastWord + static_cast<std::size_t>(std::countr_zero(zeroBytes)) / 8 - nameStart;
  }

  std::unique_ptr<char[]> buffer_;
  std::string gathered_;  // a listing longer than buffer_
  const char* next_ = nullptr;
  const char* end_ = nullptr;
};

inline int DirectoryListing::read(int directory, WalkProgress& progress, std::size_t walker) {
  gathered_.clear();
  bool gathering = false;
  std::size_t filled = 0;
  int error = 0;
  for (;;) {
    // A read needs room for at least its longest record; records stay 8-byte aligned in both blocks.
    if (directoryReadBufferSize - filled < sizeof(struct dirent64)) {
      gathered_.append(buffer_.get(), filled);
      gathering = true;
      filled = 0;
    }
    const ssize_t length = ::getdents64(directory, buffer_.get() + filled, directoryReadBufferSize - filled);
    if (length < 0) {
      error = errno;
      break;
    }
    progress.note(walker);
    if (length == 0) {
      break;
    }
    filled += static_cast<std::size_t>(length);
  }
  if (gathering) {
    gathered_.append(buffer_.get(), filled);
    next_ = gathered_.data();
    end_ = next_ + gathered_.size();
  } else {
    next_ = buffer_.get();
    end_ = next_ + filled;
  }
  return error;
}

}  // namespace quorrel
