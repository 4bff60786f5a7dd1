#pragma once

#include <optional>

#include "Quorrel/crashloop/ScanCrashLoopBlock.h"

namespace quorrel {

// Whether a location may be scanned now.
struct ScanCrashLoopAdmission {
  enum class Kind : std::uint8_t { allowed, allowedByOneShotOverride, blocked };

  Kind kind = Kind::allowed;
  std::optional<ScanCrashLoopBlock> block;  // with `blocked` only: what pauses it

  static ScanCrashLoopAdmission allowed() { return {}; }
  static ScanCrashLoopAdmission allowedByOneShotOverride() { return {Kind::allowedByOneShotOverride, std::nullopt}; }
  static ScanCrashLoopAdmission blocked(ScanCrashLoopBlock block) { return {Kind::blocked, std::move(block)}; }

  bool isAllowed() const { return kind != Kind::blocked; }

  friend bool operator==(const ScanCrashLoopAdmission&, const ScanCrashLoopAdmission&) = default;
};

}  // namespace quorrel
