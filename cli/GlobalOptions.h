#pragma once

#include <string>
#include <vector>

namespace quorrel::GlobalOptions {

// Takes the output choice out of `words`: the first "--json", else the first "--output" with its
// value ("json" or "text"; any other value gives the default). A trailing "--output" stays.
// Returns true for JSON; the default is JSON when standard output is not a terminal.
bool takeOutputMode(std::vector<std::string>& words, bool standardOutputIsTerminal);

// Takes the first "--verbose" out of `words`; true when there was one.
bool takeVerboseFlag(std::vector<std::string>& words);

}  // namespace quorrel::GlobalOptions
