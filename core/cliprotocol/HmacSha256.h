#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorrel {

// HMAC-SHA256 (RFC 2104 over FIPS 180-4), written out here because the `quorrel` tool proves
// the app's replies with it and must not load a cryptography library to start: one small digest
// per exchange is all it computes.
using HmacSha256Digest = std::array<std::uint8_t, 32>;

// The SHA-256 digest of `message`.
HmacSha256Digest sha256Digest(std::string_view message);

// The HMAC-SHA256 of `message` under `key`, of any length.
HmacSha256Digest hmacSha256(std::string_view key, std::string_view message);

}  // namespace quorrel
