/*
 * Compares digests as hex text against fixed vectors, and then digests against each other: one
 * long input fed whole and in pieces, integers against their bytes, and the paired hasher against
 * two separate Sha256 objects. The later tests take Sha256 itself as the reference, so they mean
 * little unless the fixed vectors hold.
 */
#include "platform/crypto/Sha256.h"
#include "platform/crypto/Sha256Pair.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace quorrel {
namespace {

std::string hex(const Sha256::Digest& digest) {
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += fmt::format("{:02x}", byte);
  }
  return text;
}

std::span<const std::byte> bytesOf(std::string_view text) { return std::as_bytes(std::span(text)); }

TEST(Sha256, MatchesTheStandardTestVectors) {
  EXPECT_EQ(hex(Sha256().finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  Sha256 abc;
  abc.update(bytesOf("abc"));
  EXPECT_EQ(hex(abc.finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, PiecesDigestAsTheirConcatenation) {
  const std::string text(100'003, 'q');
  Sha256 whole;
  whole.update(bytesOf(text));
  Sha256 pieces;
  // 100,003 bytes make 24 pieces of 4,096 and a last one of 1,699, which substr cuts short at the
  // end of the text. That last piece is no multiple of 64, so the digest ends on a partly filled
  // block.
  for (std::size_t start = 0; start < text.size(); start += 4096) {
    pieces.update(bytesOf(std::string_view(text).substr(start, 4096)));
  }
  EXPECT_EQ(pieces.finish(), whole.finish());
}

TEST(Sha256, FeedsIntegersAsEightBigEndianBytes) {
  Sha256 integers;
  integers.updateBigEndian(0x0102030405060708);
  integers.updateBigEndian(-1);
  Sha256 bytes;
  bytes.update(bytesOf(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08\xff\xff\xff\xff\xff\xff\xff\xff", 16)));
  EXPECT_EQ(integers.finish(), bytes.finish());
}

std::vector<std::byte> randomBytes(std::size_t length, std::mt19937& generator) {
  std::vector<std::byte> bytes(length);
  for (std::byte& byte : bytes) {
    byte = static_cast<std::byte>(generator());
  }
  return bytes;
}

// Lengths around the block's 64 bytes and the padding's 56, fed whole, in two pieces, and a byte
// at a time, each after a header as the duplicate reader feeds one.
TEST(Sha256Pair, DigestsEachInputAsSha256Does) {
  // The fixed seed gives the same inputs on each run, so a failing length can be repeated.
  std::mt19937 generator(7);
  for (const std::size_t length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 70'001}) {
    const std::vector<std::byte> first = randomBytes(length, generator);
    const std::vector<std::byte> second = randomBytes(length, generator);
    Sha256 expectedFirst;
    Sha256 expectedSecond;
    // The header is 8 bytes, so an input of 56 bytes fills the first 64-byte block exactly, and
    // one of 120 bytes the second.
    expectedFirst.updateBigEndian(-3);
    expectedSecond.updateBigEndian(-3);
    expectedFirst.update(first);
    expectedSecond.update(second);
    const std::array expected{expectedFirst.finish(), expectedSecond.finish()};
    // For length 64 the middle size is 22, giving pieces of 22, 22 and 20. At length 0 the first
    // size is 0, but the loop below then never runs, so it cannot stall.
    for (const std::size_t piece : {length, length / 3 + 1, std::size_t{1}}) {
      SCOPED_TRACE(::testing::Message() << length << " bytes in pieces of " << piece);
      Sha256Pair pair;
      pair.updateBigEndian(-3);
      for (std::size_t start = 0; start < length; start += piece) {
        const std::size_t bytes = std::min(piece, length - start);
        pair.update(std::span(first).subspan(start, bytes), std::span(second).subspan(start, bytes));
      }
      EXPECT_EQ(pair.finish(), expected);
    }
  }
}

}  // namespace
}  // namespace quorrel
