#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/format/HexText.h"  // hexString, how a digest is written

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace quorrel {

// One SHA-256 computation over bytes fed in pieces, on OpenSSL's EVP interface, which uses the
// CPU's SHA instructions where present. Each object owns its own digest context; it is not to be
// shared between threads. A failure inside OpenSSL (out of memory) stops the process: a digest
// that silently skipped bytes would prove two different files equal.
class Sha256 {
 public:
  using Digest = std::array<std::uint8_t, 32>;

  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::span<const std::byte> bytes);
  // Feeds `value` as 8 bytes, most significant first.
  void updateBigEndian(std::int64_t value);
  // The digest of everything fed; the object is spent afterwards.
  Digest finish();

 private:
  ::evp_md_ctx_st* context_;
};

// `value` as 8 bytes, most significant first: how the digests here take a number.
std::array<std::byte, 8> bigEndianBytes(std::int64_t value);

// The digest of a text's bytes as lower-case hexadecimal text (hexString): 64 digits.
std::string sha256Hex(std::string_view text);

}  // namespace quorrel
