#pragma once

namespace quorrel {

// The ICU locale of texts shown to the user: the process's locale, except that the C/POSIX locale
// reads as plain English, whose rules are the common ones (digit grouping, case-blind order, month
// names) rather than POSIX's byte order and bare digits or the root locale's "M12" for December.
const char* userIcuLocale();

}  // namespace quorrel
