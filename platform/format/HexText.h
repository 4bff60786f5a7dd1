#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorrel {

// Bytes as text, each as two lower-case hexadecimal digits in order: how digests, proofs and
// nonces are written wherever they are named or compared as text.
std::string hexString(std::span<const std::uint8_t> bytes);

}  // namespace quorrel
