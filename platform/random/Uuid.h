#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// A 128-bit universally unique identifier.
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};

  // A random (version 4, variant 1) UUID from the operating system's random source.
  static Uuid random();

  // The standard form in upper case: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
  std::string text() const;

  // Reads the standard 8-4-4-4-12 form in any case; nothing else (no braces, no missing dashes).
  static std::optional<Uuid> fromText(std::string_view text) noexcept;

  friend bool operator==(const Uuid&, const Uuid&) = default;
};

}  // namespace quorrel
