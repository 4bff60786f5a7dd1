#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/crypto/Sha256.h"

namespace quorrel {

// Two SHA-256 computations fed the same number of bytes at each step, such as one range of two
// files of one size. Where the CPU has SHA instructions, both run interleaved on one thread: a
// single digest waits on each round instruction's result, so a second independent one fills those
// waits and the pair costs little more than one. Elsewhere it is two Sha256 objects. The digests
// are those of Sha256 either way. Not to be shared between threads.
class Sha256Pair {
 public:
  using Digest = Sha256::Digest;

  Sha256Pair();
  ~Sha256Pair();
  Sha256Pair(const Sha256Pair&) = delete;
  Sha256Pair& operator=(const Sha256Pair&) = delete;

  // Feeds `first` to the first digest and `second` to the second; the two must be of one length.
  void update(std::span<const std::byte> first, std::span<const std::byte> second);
  // Feeds `value` to both as 8 bytes, most significant first.
  void updateBigEndian(std::int64_t value);
  // Both digests; the object is spent afterwards.
  std::array<Digest, 2> finish();

  // Whether this CPU runs the interleaved form.
  static bool interleaves() noexcept;

 private:
  struct Interleaved;

  std::unique_ptr<Interleaved> interleaved_;  // null where the CPU has no SHA instructions
  std::unique_ptr<Sha256> fallback_[2];
};

}  // namespace quorrel
