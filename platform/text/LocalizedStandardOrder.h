#pragma once

#include <compare>
#include <memory>
#include <string_view>

namespace quorrel {

// The order in which a file browser lists names to people, in the user's locale: letter case
// ignored, runs of digits compared by their value ("File 9" before "File 10"), accents counted.
// Holds one collator; use one instance from one thread at a time.
class LocalizedStandardOrder {
 public:
  LocalizedStandardOrder();
  ~LocalizedStandardOrder();
  LocalizedStandardOrder(const LocalizedStandardOrder&) = delete;
  LocalizedStandardOrder& operator=(const LocalizedStandardOrder&) = delete;

  // Texts that are not UTF-8 are compared by their display form.
  std::weak_ordering compare(std::string_view left, std::string_view right) const;

 private:
  struct Collator;
  std::unique_ptr<Collator> collator_;  // none when the locale has no collation: byte order
};

}  // namespace quorrel
