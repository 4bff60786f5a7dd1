/*
 * Compares SHA-256 digests and HMAC-SHA-256 codes with known answers. Both kinds of result pass
 * through `hexOf`, so the expected values can be written as hexadecimal text and a mismatch is
 * readable.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/cliprotocol/HmacSha256.h"

namespace quorrel {
namespace {

std::string hexOf(const HmacSha256Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    // The high half of the byte comes first, as in the usual notation: 0xe3 becomes "e3".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

// Published vectors: FIPS 180-4's examples, including messages that end at and across a block's
// length field, and RFC 4231's, including keys longer than a block.
TEST(HmacSha256, MatchesThePublishedVectors) {
  EXPECT_EQ(hexOf(sha256Digest("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hexOf(sha256Digest("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // These 56 bytes leave no room in a 64-byte block for the padding byte and the 8-byte length, so
  // a second block is needed.
  EXPECT_EQ(hexOf(sha256Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // A million bytes fill exactly 15625 blocks, so the padding gets a block of its own.
  EXPECT_EQ(hexOf(sha256Digest(std::string(1'000'000, 'a'))),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");

  // The 131-byte key exceeds the block size, so HMAC must hash it before use.
  const struct {
    std::string key;
    std::string message;
    const char* expected;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexOf(hmacSha256(c.key, c.message)), c.expected) << c.message;
  }
}

}  // namespace
}  // namespace quorrel
