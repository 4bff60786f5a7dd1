#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/documents/baseline/BaselineString.h"
#include "core/documents/baseline/BaselineVarint.h"

namespace quorrel::testing {

// Hand-made baseline files, byte by byte, for the reader's limits and damage cases that the
// writer never produces.
class BaselineBytes {
 public:
  static constexpr std::string_view kMagic{"QRBASE\0", 7};

  // Magic, version and a creation date of `seconds`.
  explicit BaselineBytes(std::uint8_t version = 2, double seconds = 0) {
    bytes_.append(kMagic);
    bytes_.push_back(static_cast<char>(version));
    date(seconds);
  }

  // The body fields before the tree: totals, key and version, and in version 2 an empty root
  // identity, policy disabled and four zero counts.
  BaselineBytes& body(std::uint64_t fileCount = 0, std::uint64_t totalBytes = 0, bool version2 = true) {
    varint(fileCount).varint(totalBytes).string("k").string("1");
    if (version2) {
      string("").byte(0).varint(0).varint(0).varint(0).varint(0);
    }
    return *this;
  }

  // Name, kind byte (0 folder, 1 file, 2 link), size, [no metadata,] child count.
  BaselineBytes& node(std::string_view name, std::uint8_t kind, std::uint64_t size, std::uint64_t childCount,
                      bool version2 = true) {
    string(name).byte(kind).varint(size);
    if (version2) {
      byte(0);
    }
    return varint(childCount);
  }

  BaselineBytes& varint(std::uint64_t value) {
    appendVarint(bytes_, value);
    return *this;
  }
  BaselineBytes& string(std::string_view text) {
    appendBaselineString(bytes_, text);
    return *this;
  }
  BaselineBytes& byte(std::uint8_t value) {
    bytes_.push_back(static_cast<char>(value));
    return *this;
  }
  BaselineBytes& raw(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  BaselineBytes& date(double seconds) {
    char little[sizeof(double)];
    std::memcpy(little, &seconds, sizeof(double));
    bytes_.append(little, sizeof(double));
    return *this;
  }

  const std::string& bytes() const noexcept { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace quorrel::testing
