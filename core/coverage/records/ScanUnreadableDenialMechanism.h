#pragma once

#include <optional>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How a refusal was made: by ordinary permissions or an access-control list (EACCES), or by a
// mandatory or privacy control (EPERM).
enum class ScanUnreadableDenialMechanism { posixOrACL, mandatoryOrPrivacy };

template <>
struct RawValueNames<ScanUnreadableDenialMechanism> {
  static constexpr std::array<std::string_view, 2> names{"posix_or_acl", "mandatory_or_privacy"};
};

// The mechanism behind a failed file-system call's errno; nothing for any errno but EACCES and EPERM.
std::optional<ScanUnreadableDenialMechanism> scanUnreadableDenialMechanism(int errorNumber) noexcept;

}  // namespace quorrel
