#pragma once

#include <string>
#include <string_view>

namespace quorrel::QuorrelCLIText {

// `text` as the tool may print it to a terminal: a backslash becomes "\\", tab, carriage return and
// line feed become "\t", "\r" and "\n"; every other C0 control, DEL and every C1 control becomes
// "\u{XX}" (upper-case hexadecimal, at least two digits), so no name or message can drive the
// terminal. The bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to
// U+2069), U+2028, U+2029 and U+FFFE become "\u{XXXX}" too, so that no name can display as
// another. A byte that is not part of well-formed UTF-8 becomes "\x{XX}", since a raw stray byte
// can begin a terminal sequence too. Everything else passes unchanged, so every printed text reads
// back to exactly one original.
std::string escapedForTerminal(std::string_view text);

}  // namespace quorrel::QuorrelCLIText
