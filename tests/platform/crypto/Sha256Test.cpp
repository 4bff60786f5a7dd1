#include "platform/crypto/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

}  // namespace
}  // namespace quorrel
