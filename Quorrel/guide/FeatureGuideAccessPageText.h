/*
 * Maps each text of the access-mode step to its translation key and development-language wording.
 * A caller names the text by enumerator, and the enumerator's position selects the table row, with
 * no search or allocation.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quorrel {

// The texts of the access-mode step, including the header the window shows above it.
enum class FeatureGuideAccessPageText {
  // Values count up from 0 and serve as row indexes, so a new enumerator needs its row at the same
  // position in the table.
  header,
  question,
  explanation,
  readOnlyTitle,
  readOnlyDetail,
  cleanupTitle,
  cleanupDetail,
  recommended,
  about,
  manualDelete,
  readOnlyHelp,
};

// One entry of the step's string table: its key for translators and the development-language text.
struct FeatureGuideAccessPageString {
  std::string_view key;
  std::string_view text;
};

// For example, `recommended` has the value 7 and selects the eighth row,
// "onboarding.safety.recommended".
constexpr FeatureGuideAccessPageString featureGuideAccessPageString(FeatureGuideAccessPageText which) noexcept {
  constexpr std::array<FeatureGuideAccessPageString, 11> table{{
      {"onboarding.safety.header", "Choose how Quorrel handles files"},
      {"onboarding.safety.question", "Would you like Quorrel to run in Read-Only Mode?"},
      {"onboarding.safety.explanation",
       "This controls whether Quorrel may carry out filesystem-changing actions. You can change it later in "
       "Settings \u2192 Safety."},
      {"onboarding.safety.read-only.title", "Use Read-Only Mode"},
      {"onboarding.safety.read-only.detail", "Scan and explore without letting Quorrel move or delete files."},
      {"onboarding.safety.cleanup.title", "Allow file actions"},
      {"onboarding.safety.cleanup.detail",
       "After confirmation, Quorrel may move files to Trash or delete them permanently."},
      {"onboarding.safety.recommended", "Recommended"},
      {"onboarding.safety.about", "About Read-Only Mode"},
      {"onboarding.safety.manual-delete", "Read-Only Mode means you delete files manually outside Quorrel."},
      {"onboarding.safety.read-only.help",
       "When Quorrel runs in Read-Only Mode, it cannot move, delete, compress, or restore files. You can still "
       "scan and explore, but you must delete files manually outside Quorrel."},
  }};
  // The entry is returned by value and its views refer to string literals, so it outlives the
  // local table.
  return table[static_cast<std::size_t>(which)];
}

// Gives the development-language wording only; a translated lookup needs the key from the full
// entry.
constexpr std::string_view featureGuideAccessPageText(FeatureGuideAccessPageText which) noexcept {
  return featureGuideAccessPageString(which).text;
}

}  // namespace quorrel
