#pragma once

#include <cstdint>
#include <optional>

namespace quorrel {

// What happened to the optional metadata of one observed item. The numbers are stable.
enum class FilesystemMetadataCaptureDisposition : std::uint8_t {
  captured = 1,        // capture was allowed and a record was made (complete or partial)
  unavailable = 2,     // capture was allowed but no record exists for the item
  policyDisabled = 3,  // the policy is disabled
  budgetExceeded = 4,  // the policy is bounded and its limit was already reached
};

inline std::optional<FilesystemMetadataCaptureDisposition> filesystemMetadataCaptureDispositionFromRawValue(
    std::uint8_t raw) noexcept {
  if (raw >= 1 && raw <= 4) {
    return static_cast<FilesystemMetadataCaptureDisposition>(raw);
  }
  return std::nullopt;
}

}  // namespace quorrel
