#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What a reader of a saved scan should know before sharing it. Every exported document carries
// the one warning there is: it names the user's folders and files.
enum class SavedScanPrivacyWarning { containsSensitivePathsAndFilenames };

template <>
struct RawValueNames<SavedScanPrivacyWarning> {
  static constexpr std::array<std::string_view, 1> names{"contains_sensitive_paths_and_filenames"};
};

}  // namespace quorrel
