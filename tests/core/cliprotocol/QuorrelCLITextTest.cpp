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
      {"\\n", "\\\\n"},                                // a literal backslash-n is not a line feed
      {"lit\\u{1B}[2J", "lit\\\\u{1B}[2J"},            // ... nor a literal escape an ESC
      {"\\", "\\\\"},
      {"\xE2\x80\xAA", "\\u{202A}"},                      // bidirectional embeddings and overrides
      {"\xE2\x80\xAB", "\\u{202B}"},
      {"\xE2\x80\xAC", "\\u{202C}"},
      {"\xE2\x80\xAD", "\\u{202D}"},
      {"evil\xE2\x80\xAEgpj.exe", "evil\\u{202E}gpj.exe"},  // right-to-left override
      {"\xE2\x81\xA6", "\\u{2066}"},                      // isolates
      {"\xE2\x81\xA7", "\\u{2067}"},
      {"\xE2\x81\xA8", "\\u{2068}"},
      {"\xE2\x81\xA9", "\\u{2069}"},
      {"line\xE2\x80\xA8sep", "line\\u{2028}sep"},        // line and paragraph separators
      {"\xE2\x80\xA9", "\\u{2029}"},
      {"\xEF\xBF\xBE", "\\u{FFFE}"},                      // the reversed byte-order mark
      {"\xE2\x80\xA9\xE2\x81\xA5\xE2\x80\xAF\xEF\xBF\xBF", "\\u{2029}\xE2\x81\xA5\xE2\x80\xAF\xEF\xBF\xBF"},  // neighbours print
      {"caf\xC3\xA9 \xF0\x9F\x93\x81", "caf\xC3\xA9 \xF0\x9F\x93\x81"},  // other scripts, outside the BMP
      {"bad\xFF\xFE", "bad\\x{FF}\\x{FE}"},             // invalid bytes one by one
      {"\x9B", "\\x{9B}"},                              // a raw C1 byte is not UTF-8 either
      {"\xE2\x80", "\\x{E2}\\x{80}"},                   // a truncated sequence
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(QuorrelCLIText::escapedForTerminal(testCase.input), testCase.expected) << testCase.expected;
  }
}

// Names that once printed alike: a literal escape text against the character it spells.
TEST(QuorrelCLIText, NamesThatSpellAnEscapePrintUnlikeTheCharacter) {
  const std::pair<std::string, std::string> pairs[] = {
      {"lit\\u{1B}[2J", "lit\x1B[2J"},
      {"a\\nb", "a\nb"},
      {"a\\x{FF}", "a\xFF"},
      {"a\\u{202E}", "a\xE2\x80\xAE"},
  };
  for (const auto& [literal, real] : pairs) {
    EXPECT_NE(QuorrelCLIText::escapedForTerminal(literal), QuorrelCLIText::escapedForTerminal(real)) << literal;
  }
}

}  // namespace
}  // namespace quorrel
