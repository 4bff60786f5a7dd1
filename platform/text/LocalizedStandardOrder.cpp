/*
 * Compares texts with an ICU collator that is opened once, in the constructor, and kept for the
 * object's life. Without a collator, or when a comparison fails, the order falls back to plain
 * bytes.
 */
#include "platform/text/LocalizedStandardOrder.h"

#include <unicode/ucol.h>

#include <climits>
#include <cstdint>

#include "platform/text/UserLocale.h"

namespace quorrel {

// Owns the ICU handle and closes it; defined here, it keeps ICU out of the header.
struct LocalizedStandardOrder::Collator {
  UCollator* collator = nullptr;
  ~Collator() { ucol_close(collator); }
};

LocalizedStandardOrder::LocalizedStandardOrder() {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open(userIcuLocale(), &status);
  // Leaves collator_ null, which compare takes as the sign to use byte order.
  if (U_FAILURE(status) || collator == nullptr) {
    return;
  }
  collator_ = std::make_unique<Collator>();
  collator_->collator = collator;
  // Secondary strength keeps accents apart but not case; numeric collation reads digit runs as
  // numbers.
  ucol_setStrength(collator, UCOL_SECONDARY);
  ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
}

// Must stand after Collator is complete, since unique_ptr deletes it here.
LocalizedStandardOrder::~LocalizedStandardOrder() = default;

std::weak_ordering LocalizedStandardOrder::compare(std::string_view left, std::string_view right) const {
  // ICU takes 32-bit lengths, so this check must come before the casts below.
  if (collator_ == nullptr || left.size() > INT32_MAX || right.size() > INT32_MAX) {
    return left <=> right;
  }
  // ICU's UTF-8 reader treats ill-formed bytes as U+FFFD, which is the display form.
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result =
      ucol_strcollUTF8(collator_->collator, left.data(), static_cast<std::int32_t>(left.size()), right.data(),
                       static_cast<std::int32_t>(right.size()), &status);
  if (U_FAILURE(status)) {
    return left <=> right;
  }
  // Equivalent does not mean identical: "File" and "file" tie at secondary strength.
  return result == UCOL_LESS ? std::weak_ordering::less
         : result == UCOL_GREATER ? std::weak_ordering::greater
                                  : std::weak_ordering::equivalent;
}

}  // namespace quorrel
