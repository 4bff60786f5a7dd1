#pragma once

#include <unicode/ucal.h>
#include <unicode/uloc.h>

#include <array>
#include <string>

namespace quorrel::testing {

// Makes `locale` and `timeZone` ICU's defaults, so that locale texts are the same on every
// machine, and puts back the earlier ones when it goes.
class ScopedUserLocale {
 public:
  ScopedUserLocale(const char* locale, const char16_t* timeZone) : previousLocale_(uloc_getDefault()) {
    UErrorCode status = U_ZERO_ERROR;
    previousZoneLength_ = ucal_getDefaultTimeZone(previousZone_.data(), previousZone_.size(), &status);
    uloc_setDefault(locale, &status);
    ucal_setDefaultTimeZone(timeZone, &status);
  }
  ~ScopedUserLocale() {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(previousLocale_.c_str(), &status);
    previousZone_[static_cast<std::size_t>(previousZoneLength_)] = 0;
    ucal_setDefaultTimeZone(previousZone_.data(), &status);
  }
  ScopedUserLocale(const ScopedUserLocale&) = delete;
  ScopedUserLocale& operator=(const ScopedUserLocale&) = delete;

 private:
  std::string previousLocale_;
  std::array<UChar, 128> previousZone_{};
  std::int32_t previousZoneLength_ = 0;
};

}  // namespace quorrel::testing
