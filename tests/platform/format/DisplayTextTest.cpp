#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

TEST(DisplayText, EscapesEveryControlAndStrayByteAndNothingElse) {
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
    EXPECT_EQ(escapedForDisplay(testCase.input), testCase.expected) << testCase.expected;
  }
}

// Names that once printed alike: a literal escape text against the character it spells.
TEST(DisplayText, NamesThatSpellAnEscapePrintUnlikeTheCharacter) {
  const std::pair<std::string, std::string> pairs[] = {
      {"lit\\u{1B}[2J", "lit\x1B[2J"},
      {"a\\nb", "a\nb"},
      {"a\\x{FF}", "a\xFF"},
      {"a\\u{202E}", "a\xE2\x80\xAE"},
  };
  for (const auto& [literal, real] : pairs) {
    EXPECT_NE(escapedForDisplay(literal), escapedForDisplay(real)) << literal;
  }
}

// What the app shows for a name: escaped as above, and isolated when it holds more than ASCII, so
// that neither the name's own controls nor its script's direction reorder the text beside it.
TEST(DisplayText, NamesAreIsolatedWithTheirControlsVisible) {
  const std::string fsi = "\xE2\x81\xA8";
  const std::string pdi = "\xE2\x81\xA9";
  const std::pair<std::string, std::string> cases[] = {
      {"notes.txt", "notes.txt"},
      {"", ""},
      {"bidi\xE2\x80\xAEtxt.exe", "bidi\\u{202E}txt.exe"},  // cannot read "bidiexe.txt"
      {"cr\rOVERWRITTEN", "cr\\rOVERWRITTEN"},                // nor hide its first part
      {"two\nrows", "two\\nrows"},                             // nor split a row
      {"\x1B]0;title\x07", "\\u{1B}]0;title\\u{07}"},       // nor retitle a terminal
      {"del\x7F c1\xC2\x9B", "del\\u{7F} c1\\u{9B}"},
      {"caf\xE9", "caf\\x{E9}"},                              // Latin-1 bytes differ from "café"
      {"a\xE2\x81\xA9" "b", "a\\u{2069}b"},                    // cannot close an isolate early
      {"caf\xC3\xA9", fsi + "caf\xC3\xA9" + pdi},
      {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 53 KB", fsi + "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D 53 KB" + pdi},  // Hebrew
  };
  for (const auto& [name, shown] : cases) {
    EXPECT_EQ(displayedName(name), shown) << shown;
  }
}

}  // namespace
}  // namespace quorrel
