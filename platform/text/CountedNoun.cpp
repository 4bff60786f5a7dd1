/*
 * Joins a localized count to its noun with a plain space; the sign matters, so -1 takes the plural
 * like 0 does.
 */
#include "platform/text/CountedNoun.h"

#include "platform/text/LocalizedInteger.h"

namespace quorrel {

std::string_view nounFor(std::int64_t count, std::string_view singular, std::string_view plural) {
  return count == 1 ? singular : plural;
}

std::string countedNoun(std::int64_t count, std::string_view singular, std::string_view plural) {
  std::string text = localizedInteger(count);
  text += ' ';
  text += nounFor(count, singular, plural);
  return text;
}

}  // namespace quorrel
