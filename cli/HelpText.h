#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel::HelpText {

// The general usage text, without a final newline.
std::string_view usage();

// The help of the command that `words` name when they hold "--help" or "-h": the entry whose
// words are the longest prefix of the rest. Nothing when no entry matches.
std::optional<std::string> forCommand(const std::vector<std::string>& words);

}  // namespace quorrel::HelpText
