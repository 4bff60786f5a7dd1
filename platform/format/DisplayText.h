#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// The one way a name (or any text taken from outside) reaches a person, on a screen or a terminal.

// `text` with every character that could drive a terminal or make one text display as another
// written as a visible escape: a backslash becomes "\\", tab, carriage return and line feed become
// "\t", "\r" and "\n"; every other C0 control, DEL and every C1 control becomes "\u{XX}"
// (upper-case hexadecimal, at least two digits). The bidirectional embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069), U+2028, U+2029 and U+FFFE become "\u{XXXX}" too.
// A byte that is not part of well-formed UTF-8 becomes "\x{XX}", since a raw stray byte can begin
// a terminal sequence too. Everything else passes unchanged, so every escaped text reads back to
// exactly one original. What the tool prints to a terminal.
std::string escapedForDisplay(std::string_view text);

// A file name or path as the app shows it: escapedForDisplay, and when that holds more than ASCII,
// wrapped in FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE, so that a name in a right-to-left
// script keeps its own direction without reordering the text around it ("53 KB" after it stays
// "53 KB"). ASCII has no right-to-left letter, so in the app's left-to-right texts it cannot
// reorder anything and stays bare. Only for showing: every lookup and action keeps the name's
// exact bytes.
std::string displayedName(std::string_view name);

}  // namespace quorrel
