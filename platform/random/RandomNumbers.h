#pragma once

#include <cstdint>
#include <span>

namespace quorrel {

// Fills `bytes` from the operating system's random source (getrandom(2)); suitable for
// identifiers that must not collide or be guessed. Stops the process if the source fails.
void fillRandomBytes(std::span<std::uint8_t> bytes);

std::uint64_t randomUInt64();

}  // namespace quorrel
