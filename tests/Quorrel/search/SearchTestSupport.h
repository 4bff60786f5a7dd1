/*
 * Gives search tests a controlled environment variable and short ways to build filters. Each
 * filter function wraps one predicate in a filter of its own, and tests combine these with groups
 * such as InvestigationFilter::all. Bounds are optional, and nullopt leaves that side open. The
 * environment guard changes state of the whole process, so its life should enclose the code that
 * reads the variable.
 */
#pragma once

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/query/records/InvestigationFilter.h"
#include "platform/time/Timestamp.h"

namespace quorrel::testing {

// Sets an environment variable for the life of the object and puts the old value back after.
// TZ changes take effect at once (tzset).
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* previous = std::getenv(name)) {
      // Copied at once, because setenv may invalidate the text that getenv points to.
      previous_ = previous;
    }
    setenv(name, value.c_str(), 1);
    tzset();
  }
  ~ScopedEnvironmentVariable() {
    if (previous_) {
      setenv(name_, previous_->c_str(), 1);
    } else {
      // A variable that was absent is removed again, since an empty value is not the same as an
      // unset one.
      unsetenv(name_);
    }
    tzset();
  }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  // Held as a pointer, not a copy, so the name must outlive the object; a string literal does.
  const char* name_;
  std::optional<std::string> previous_;
};

inline Timestamp atUnixSeconds(std::int64_t seconds) { return Timestamp(std::chrono::seconds(seconds)); }

inline InvestigationFilter textFilter(std::string value, InvestigationTextField field = InvestigationTextField::name,
                                      InvestigationTextMatch match = InvestigationTextMatch::contains,
                                      bool caseSensitive = false) {
  return InvestigationFilter::matching({InvestigationPredicate::Text{field, match, std::move(value), caseSensitive}});
}
inline InvestigationFilter kindFilter(std::vector<NodeKind> kinds) {
  return InvestigationFilter::matching({InvestigationPredicate::NodeKinds{std::move(kinds)}});
}
inline InvestigationFilter extensionFilter(std::vector<std::string> extensions) {
  return InvestigationFilter::matching({InvestigationPredicate::FileExtensions{std::move(extensions)}});
}
inline InvestigationFilter sizeFilter(std::optional<std::int64_t> minBytes, std::optional<std::int64_t> maxBytes) {
  return InvestigationFilter::matching({InvestigationPredicate::Size{minBytes, maxBytes}});
}
// The minimum picks the older items: 86,400 as minSeconds means at least one day old.
inline InvestigationFilter ageFilter(std::optional<double> minSeconds, std::optional<double> maxSeconds) {
  return InvestigationFilter::matching({InvestigationPredicate::ModifiedAge{minSeconds, maxSeconds}});
}
inline InvestigationFilter dateFilter(std::optional<double> earliest, std::optional<double> latest) {
  return InvestigationFilter::matching({InvestigationPredicate::ModifiedDate{earliest, latest}});
}

}  // namespace quorrel::testing
