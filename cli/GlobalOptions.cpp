/*
 * Finds the output and verbosity flags at any position in the word list and erases the ones it
 * uses.
 */
#include "cli/GlobalOptions.h"

#include <algorithm>

namespace quorrel::GlobalOptions {

bool takeOutputMode(std::vector<std::string>& words, bool standardOutputIsTerminal) {
  const bool defaultMode = !standardOutputIsTerminal;
  if (auto json = std::ranges::find(words, "--json"); json != words.end()) {
    words.erase(json);
    return true;
  }
  auto output = std::ranges::find(words, "--output");
  // Without a following word there is no value to read or erase.
  if (output == words.end() || output + 1 == words.end()) {
    return defaultMode;
  }
  // Copied, because the erase below destroys the word.
  const std::string value = *(output + 1);
  words.erase(output, output + 2);
  if (value == "json") {
    return true;
  }
  if (value == "text") {
    return false;
  }
  return defaultMode;
}

bool takeVerboseFlag(std::vector<std::string>& words) {
  auto verbose = std::ranges::find(words, "--verbose");
  if (verbose == words.end()) {
    return false;
  }
  words.erase(verbose);
  return true;
}

}  // namespace quorrel::GlobalOptions
