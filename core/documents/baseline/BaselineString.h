#pragma once

#include <string>
#include <string_view>

namespace quorrel {

// Strings in a baseline file: a varint byte count, then that many bytes of valid UTF-8. Names and
// paths on Linux are bytes and need not be UTF-8, so they are stored in a form that is UTF-8 and
// gives back the exact bytes:
// - a string that is valid UTF-8 and holds no NUL byte (practically every name) is stored as it is;
// - in any other string, each NUL byte and each byte that is not part of a well-formed UTF-8
//   sequence is stored as NUL followed by the UTF-8 form of U+0080 plus the byte (U+0080 to
//   U+017F, two bytes); well-formed sequences stay as they are. "caf\xE9" is stored as
//   "caf\x00\xC5\xA9" (NUL, then U+0080 + 0xE9 = U+0169).
// A Linux name or path never holds NUL, so an escape can never be mistaken for a name's own text.

// Appends the stored form of `bytes`, its byte count first.
void appendBaselineString(std::string& out, std::string_view bytes);

// Sets `out` to the bytes that a stored form stands for; false, leaving `out` unspecified, when the
// stored bytes are not valid UTF-8 or a NUL is not followed by an escaped byte.
bool readBaselineString(std::string_view stored, std::string& out);

}  // namespace quorrel
