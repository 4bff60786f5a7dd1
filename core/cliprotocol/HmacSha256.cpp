/*
 * Computes SHA-256 digests and, on top of them, HMAC-SHA256 tags. Message bytes flow through a
 * small streaming state that gathers 64-byte blocks and mixes each full one into eight 32-bit
 * words; finishing pads the message and writes those words out as 32 bytes. The HMAC runs two such
 * states in turn, the second over the digest of the first. A state serves one message: updates
 * first, then a single finish.
 */
#include "core/cliprotocol/HmacSha256.h"

#include <bit>
#include <cstddef>
#include <string>

#include "platform/crypto/Sha256RoundConstants.h"

namespace quorrel {
namespace {

constexpr std::size_t kSha256BlockBytes = 64;

class Sha256State {
 public:
  void update(std::string_view bytes) {
    for (const char byte : bytes) {
      block_[filled_++] = static_cast<std::uint8_t>(byte);
      if (filled_ == kSha256BlockBytes) {
        compress();
        filled_ = 0;
      }
    }
    length_ += bytes.size();
  }

  HmacSha256Digest finish() {
    // Taken before padding, because update() also counts the padding bytes into length_.
    const std::uint64_t bits = length_ * 8;
    update(std::string_view("\x80", 1));
    // Zeros run until 8 bytes of the block remain for the length. A 3-byte message stands at 4
    // after the 0x80 byte and gets 52 zeros; a 56-byte one stands at 57, so the zeros fill that
    // block and go on to byte 56 of another.
    while (filled_ != kSha256BlockBytes - 8) {
      // The explicit length of 1 matters: built from the literal alone, the view would stop at the
      // zero byte and be empty, and the loop would not end.
      update(std::string_view("\0", 1));
    }
    std::string lengthBytes(8, '\0');
    for (std::size_t index = 0; index < 8; ++index) {
      // Most significant byte first, as SHA-256 requires: index 0 takes bits 56 to 63. These 8
      // bytes complete the block, so update() compresses it before the digest is read.
      lengthBytes[index] = static_cast<char>(bits >> (56 - 8 * index));
    }
    update(lengthBytes);
    HmacSha256Digest digest{};
    for (std::size_t word = 0; word < 8; ++word) {
      for (std::size_t byte = 0; byte < 4; ++byte) {
        digest[word * 4 + byte] = static_cast<std::uint8_t>(state_[word] >> (24 - 8 * byte));
      }
    }
    return digest;
  }

 private:
  void compress() {
    std::array<std::uint32_t, 64> schedule{};
    for (std::size_t index = 0; index < 16; ++index) {
      schedule[index] = (std::uint32_t{block_[index * 4]} << 24) | (std::uint32_t{block_[index * 4 + 1]} << 16) |
                        (std::uint32_t{block_[index * 4 + 2]} << 8) | std::uint32_t{block_[index * 4 + 3]};
    }
    for (std::size_t index = 16; index < 64; ++index) {
      const std::uint32_t s0 = std::rotr(schedule[index - 15], 7) ^ std::rotr(schedule[index - 15], 18) ^
                               (schedule[index - 15] >> 3);
      const std::uint32_t s1 = std::rotr(schedule[index - 2], 17) ^ std::rotr(schedule[index - 2], 19) ^
                               (schedule[index - 2] >> 10);
      schedule[index] = schedule[index - 16] + s0 + schedule[index - 7] + s1;
    }
    // Copies the eight words, so state_ keeps its old values until the mixed ones are added at the
    // end. The additions here wrap modulo 2^32 by design.
    auto [a, b, c, d, e, f, g, h] = state_;
    for (std::size_t index = 0; index < 64; ++index) {
      const std::uint32_t sum1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
      const std::uint32_t choice = (e & f) ^ (~e & g);
      const std::uint32_t first = h + sum1 + choice + kSha256RoundConstants[index] + schedule[index];
      const std::uint32_t sum0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
      const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
      const std::uint32_t second = sum0 + majority;
      h = g;
      g = f;
      f = e;
      e = d + first;
      d = c;
      c = b;
      b = a;
      a = first + second;
    }
    const std::array<std::uint32_t, 8> mixed{a, b, c, d, e, f, g, h};
    for (std::size_t word = 0; word < 8; ++word) {
      state_[word] += mixed[word];
    }
  }

  std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, kSha256BlockBytes> block_{};
  std::size_t filled_ = 0;
  std::uint64_t length_ = 0;
};

}  // namespace

HmacSha256Digest sha256Digest(std::string_view message) {
  Sha256State state;
  state.update(message);
  return state.finish();
}

HmacSha256Digest hmacSha256(std::string_view key, std::string_view message) {
  std::string block(kSha256BlockBytes, '\0');
  // A key of up to 64 bytes is used as it is and filled up with zeros; one of 65 bytes is replaced
  // by its 32-byte digest, followed by 32 zeros.
  if (key.size() > kSha256BlockBytes) {
    const HmacSha256Digest shortened = sha256Digest(key);
    std::copy(shortened.begin(), shortened.end(), block.begin());
  } else {
    std::copy(key.begin(), key.end(), block.begin());
  }
  std::string inner = block;
  std::string outer = block;
  for (std::size_t index = 0; index < kSha256BlockBytes; ++index) {
    inner[index] = static_cast<char>(inner[index] ^ 0x36);
    outer[index] = static_cast<char>(outer[index] ^ 0x5c);
  }
  Sha256State innerState;
  innerState.update(inner);
  innerState.update(message);
  const HmacSha256Digest innerDigest = innerState.finish();
  Sha256State outerState;
  outerState.update(outer);
  outerState.update(std::string_view(reinterpret_cast<const char*>(innerDigest.data()), innerDigest.size()));
  return outerState.finish();
}

}  // namespace quorrel
