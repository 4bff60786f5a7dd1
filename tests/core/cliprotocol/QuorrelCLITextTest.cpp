#include <gtest/gtest.h>

#include <string>

#include "core/cliprotocol/QuorrelCLIText.h"

namespace quorrel {
namespace {

TEST(QuorrelCLIText, EscapesEveryControlAndStrayByteAndNothingElse) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {"a\tb\rc\nd", "a\\tb\\rc\\nd"},
      {"\x1B[2J", "\\u{1B}[2J"},                       // ESC: a name cannot clear the screen
      {"bell\x07", "bell\\u{07}"},                      // BEL
      {std::string("nul\0x", 5), "nul\\u{00}x"},        // NUL inside a message
      {"\x7F", "\\u{7F}"},                              // DEL
      {"\xC2\x85", "\\u{85}"},                          // NEL, a C1 control
      {"\xC2\x9B" "31m", "\\u{9B}31m"},                 // CSI, the one-character escape sequence
      {"\xC2\xA0", "\xC2\xA0"},                         // no-break space is printable
      {"line\xE2\x80\xA8sep", "line\xE2\x80\xA8sep"},   // U+2028 is a separator, not a control
      {"\\n stays", "\\n stays"},                       // a backslash is not doubled
      {"caf\xC3\xA9 \xF0\x9F\x93\x81", "caf\xC3\xA9 \xF0\x9F\x93\x81"},  // other scripts, outside the BMP
      {"bad\xFF\xFE", "bad\\x{FF}\\x{FE}"},             // invalid bytes one by one
      {"\x9B", "\\x{9B}"},                              // a raw C1 byte is not UTF-8 either
      {"\xE2\x80", "\\x{E2}\\x{80}"},                   // a truncated sequence
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(QuorrelCLIText::escapedForTerminal(testCase.input), testCase.expected) << testCase.expected;
  }
}

}  // namespace
}  // namespace quorrel
