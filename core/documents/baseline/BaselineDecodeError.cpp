/*
 * Turns a decode error into one English sentence for people. The error's variant payload picks the
 * sentence, and a malformed file adds a clause naming the exact damage. Nothing here keeps state,
 * and the stable code for programs comes from codeText() instead.
 */
#include "core/documents/baseline/BaselineDecodeError.h"

#include <fmt/format.h>

namespace quorrel {
namespace {

// Each text is a clause set after a colon and before a full stop, so it starts in lower case and
// ends without punctuation. The views point at string literals and stay valid after the return.
std::string_view describe(BaselineMalformation what) {
  switch (what) {
    case BaselineMalformation::varintOverflow:
      return "a number is longer than 64 bits";
    case BaselineMalformation::numberTooLarge:
      return "a count or length is too large";
    case BaselineMalformation::invalidText:
      return "a name or text is not valid";
    case BaselineMalformation::invalidDate:
      return "a date is out of range";
    case BaselineMalformation::invalidKind:
      return "an item has an unknown kind";
    case BaselineMalformation::invalidCompleteness:
      return "an item's metadata has an unknown completeness";
    case BaselineMalformation::invalidResidency:
      return "an item's metadata has an unknown residency";
    case BaselineMalformation::invalidCapturePolicy:
      return "the metadata capture policy is unknown";
    // The number is written out by hand and has to follow BaselineCodec::kMaximumDepth if that
    // changes.
    case BaselineMalformation::treeTooDeep:
      return "its folders nest deeper than 1024 levels";
    // Also reported for small counts: with 10 bytes left, a count of 3 exceeds 10 / 4 = 2.
    case BaselineMalformation::tooManyChildren:
      return "a folder lists more items than the file can hold";
    case BaselineMalformation::namesNotAscending:
      return "a folder lists its items out of order or twice";
    case BaselineMalformation::invalidName:
      return "an item's name is not a single name";
    case BaselineMalformation::fileWithChildren:
      return "a file lists items inside it";
  }
  // Reached only by a value outside the enumerators, since each case returns.
  return "its content is not valid";
}

// std::visit needs an overload for every payload alternative, so a new one without a sentence does
// not compile.
struct DecodeErrorMessage {
  std::string operator()(const BaselineDecodeError::UnsupportedVersion& e) const {
    return fmt::format("The starting scan has format version {}, which this version of Quorrel cannot read.",
                       e.found);
  }
  std::string operator()(const BaselineDecodeError::BadMagic&) const { return "The file is not a starting scan."; }
  std::string operator()(const BaselineDecodeError::Truncated&) const {
    return "The starting scan's file ends too early.";
  }
  std::string operator()(const BaselineDecodeError::Malformed& e) const {
    return fmt::format("The starting scan's file is damaged: {}.", describe(e.what));
  }
};

}  // namespace

std::string BaselineDecodeError::message() const { return std::visit(DecodeErrorMessage{}, payload); }

}  // namespace quorrel
