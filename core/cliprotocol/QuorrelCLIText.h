#pragma once

#include <string>
#include <string_view>

namespace quorrel::QuorrelCLIText {

// `text` as the tool may print it to a terminal: tab, carriage return and line feed become "\t",
// "\r" and "\n"; every other C0 control, DEL and every C1 control becomes "\u{XX}" (two upper-case
// hexadecimal digits), so no name or message can drive the terminal. A byte that is not part of
// well-formed UTF-8 becomes "\x{XX}", since a raw stray byte can begin a terminal sequence too.
// Everything else, backslashes included, passes unchanged.
std::string escapedForTerminal(std::string_view text);

}  // namespace quorrel::QuorrelCLIText
