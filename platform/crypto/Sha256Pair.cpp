#include "platform/crypto/Sha256Pair.h"

#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "platform/crypto/Sha256RoundConstants.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

constexpr std::size_t kBlockBytes = 64;

constexpr std::uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

bool cpuHasShaInstructions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) {
    return false;
  }
  const bool sha = (ebx & (1U << 29)) != 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
    return false;
  }
  const bool ssse3 = (ecx & (1U << 9)) != 0;
  const bool sse41 = (ecx & (1U << 19)) != 0;
  return sha && ssse3 && sse41;
}

// Runs the compression function of both digests over `blocks` blocks of each input, interleaved:
// the round instructions of one digest issue while the other's wait for their results. The state
// is kept as the instructions want it: ABEF and CDGH.
__attribute__((target("sha,sse4.1,ssse3"))) void compressBoth(__m128i (&state)[2][2], const std::byte* first,
                                                                const std::byte* second, std::size_t blocks) {
  const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  const std::byte* data[2] = {first, second};
  for (std::size_t block = 0; block < blocks; ++block) {
    __m128i abef[2], cdgh[2], words[2][4];
    for (int stream = 0; stream < 2; ++stream) {
      abef[stream] = state[stream][0];
      cdgh[stream] = state[stream][1];
    }
#pragma GCC unroll 16
    for (int group = 0; group < 16; ++group) {
#pragma GCC unroll 2
      for (int stream = 0; stream < 2; ++stream) {
        __m128i(&w)[4] = words[stream];
        if (group < 4) {
          w[group] = _mm_shuffle_epi8(
              _mm_loadu_si128(reinterpret_cast<const __m128i*>(data[stream] + block * kBlockBytes + 16 * group)),
              byteSwap);
        } else {
          // w[t] = s1(w[t-2]) + w[t-7] + s0(w[t-15]) + w[t-16], four words at a time.
          const __m128i sixteenAndFifteen = _mm_sha256msg1_epu32(w[group % 4], w[(group + 1) % 4]);
          const __m128i seven = _mm_alignr_epi8(w[(group + 3) % 4], w[(group + 2) % 4], 4);
          w[group % 4] = _mm_sha256msg2_epu32(_mm_add_epi32(sixteenAndFifteen, seven), w[(group + 3) % 4]);
        }
        const __m128i message = _mm_add_epi32(
            w[group % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSha256RoundConstants.data() + 4 * group)));
        cdgh[stream] = _mm_sha256rnds2_epu32(cdgh[stream], abef[stream], message);
        abef[stream] = _mm_sha256rnds2_epu32(abef[stream], cdgh[stream], _mm_shuffle_epi32(message, 0x0E));
      }
    }
    for (int stream = 0; stream < 2; ++stream) {
      state[stream][0] = _mm_add_epi32(state[stream][0], abef[stream]);
      state[stream][1] = _mm_add_epi32(state[stream][1], cdgh[stream]);
    }
  }
}

__attribute__((target("sse4.1"))) void loadState(__m128i (&state)[2]) {
  const __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kInitialState)), 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kInitialState + 4)), 0x1B);
  state[0] = _mm_alignr_epi8(abcd, efgh, 8);
  state[1] = _mm_blend_epi16(efgh, abcd, 0xF0);
}

__attribute__((target("sse4.1"))) Sha256::Digest digestOf(const __m128i (&state)[2]) {
  const __m128i feba = _mm_shuffle_epi32(state[0], 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(state[1], 0xB1);
  std::uint32_t words[8];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(words), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(words + 4), _mm_alignr_epi8(dchg, feba, 8));
  Sha256::Digest digest{};
  for (std::size_t index = 0; index < 8; ++index) {
    for (std::size_t byte = 0; byte < 4; ++byte) {
      digest[4 * index + byte] = static_cast<std::uint8_t>(words[index] >> (24 - 8 * byte));
    }
  }
  return digest;
}

}  // namespace

struct Sha256Pair::Interleaved {
  __m128i state[2][2];
  std::byte pending[2][kBlockBytes];
  std::size_t pendingBytes = 0;  // the same for both
  std::uint64_t totalBytes = 0;

  Interleaved() {
    loadState(state[0]);
    loadState(state[1]);
  }

  void update(const std::byte* first, const std::byte* second, std::size_t bytes) {
    totalBytes += bytes;
    if (pendingBytes > 0) {
      const std::size_t taken = std::min(bytes, kBlockBytes - pendingBytes);
      std::memcpy(pending[0] + pendingBytes, first, taken);
      std::memcpy(pending[1] + pendingBytes, second, taken);
      pendingBytes += taken;
      first += taken;
      second += taken;
      bytes -= taken;
      if (pendingBytes < kBlockBytes) {
        return;
      }
      compressBoth(state, pending[0], pending[1], 1);
      pendingBytes = 0;
    }
    const std::size_t blocks = bytes / kBlockBytes;
    compressBoth(state, first, second, blocks);
    const std::size_t rest = bytes - blocks * kBlockBytes;
    std::memcpy(pending[0], first + blocks * kBlockBytes, rest);
    std::memcpy(pending[1], second + blocks * kBlockBytes, rest);
    pendingBytes = rest;
  }

  std::array<Digest, 2> finish() {
    // The padding: a 1 bit, zeros up to 8 bytes short of a block's end, then the length in bits.
    std::byte padding[kBlockBytes + 8] = {};
    padding[0] = std::byte{0x80};
    const std::size_t zeros = (pendingBytes < 56 ? 56 : 120) - pendingBytes;
    const std::uint64_t bits = totalBytes * 8;
    for (std::size_t byte = 0; byte < 8; ++byte) {
      padding[zeros + byte] = static_cast<std::byte>(bits >> (56 - 8 * byte));
    }
    update(padding, padding, zeros + 8);
    return {digestOf(state[0]), digestOf(state[1])};
  }
};

bool Sha256Pair::interleaves() noexcept {
  static const bool has = cpuHasShaInstructions();
  return has;
}

Sha256Pair::Sha256Pair() {
  if (interleaves()) {
    interleaved_ = std::make_unique<Interleaved>();
  } else {
    fallback_[0] = std::make_unique<Sha256>();
    fallback_[1] = std::make_unique<Sha256>();
  }
}

Sha256Pair::~Sha256Pair() = default;

void Sha256Pair::update(std::span<const std::byte> first, std::span<const std::byte> second) {
  requireInvariant(first.size() == second.size(), "a digest pair is fed inputs of one length");
  if (interleaved_) {
    interleaved_->update(first.data(), second.data(), first.size());
  } else {
    fallback_[0]->update(first);
    fallback_[1]->update(second);
  }
}

void Sha256Pair::updateBigEndian(std::int64_t value) {
  const std::array<std::byte, 8> bytes = bigEndianBytes(value);
  update(bytes, bytes);
}

std::array<Sha256Pair::Digest, 2> Sha256Pair::finish() {
  if (interleaved_) {
    return interleaved_->finish();
  }
  return {fallback_[0]->finish(), fallback_[1]->finish()};
}

}  // namespace quorrel
