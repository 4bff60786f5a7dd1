#pragma once

namespace quorrel {

// The ICU locale of texts shown to the user: the process's locale, except that the C/POSIX locale
// reads as ICU's root locale, whose rules are the common ones (digit grouping, case-blind order)
// rather than POSIX's byte order and bare digits.
const char* userIcuLocale();

}  // namespace quorrel
