// The result order of investigation matches.
#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// Spellings that differ only in case come out equivalent though their bytes differ, so a caller
// that needs a total order must add its own tie-break, as precedes does.
std::weak_ordering ignoringCase(std::string_view first, std::string_view second) {
  return compareText(first, second, CaseSensitivity::insensitive);
}

}  // namespace

std::weak_ordering InvestigationQueryEvaluator::compare(const InvestigationMatchView& first,
                                                        const InvestigationMatchView& second,
                                                        InvestigationSortField field) {
  switch (field) {
    case InvestigationSortField::name:
      return ignoringCase(first.name, second.name);
    case InvestigationSortField::path:
      return ignoringCase(first.path, second.path);
    case InvestigationSortField::nodeKind:  // by name: directory, file, symlink
      return ignoringCase(rawValue(first.nodeKind), rawValue(second.nodeKind));
    case InvestigationSortField::fileExtension:  // none counts as empty, first when ascending
      // A missing extension and an empty one therefore tie, and the next sort descriptor decides
      // between them.
      return ignoringCase(first.fileExtension.value_or(""), second.fileExtension.value_or(""));
    case InvestigationSortField::sizeBytes:
      return first.sizeBytes <=> second.sizeBytes;
    case InvestigationSortField::modifiedAt:
      // Two "less than" tests are used because `<=>` on doubles gives a partial ordering, which
      // does not convert to the weak ordering returned here.
      if (first.modifiedAtUnixSeconds < second.modifiedAtUnixSeconds) {
        return std::weak_ordering::less;
      }
      if (second.modifiedAtUnixSeconds < first.modifiedAtUnixSeconds) {
        return std::weak_ordering::greater;
      }
      return std::weak_ordering::equivalent;  // equal, or not numbers
  }
  // Reached only when `field` holds a value that no case names; such a field ties everything and
  // leaves the order to the later criteria.
  return std::weak_ordering::equivalent;
}

// Works as a strict "comes before" test: a match never precedes itself, which sorting algorithms
// rely on. The first descriptor that tells the two apart decides, and later ones are not looked
// at.
bool InvestigationQueryEvaluator::precedes(const InvestigationMatchView& first, const InvestigationMatchView& second,
                                           std::span<const InvestigationSortDescriptor> sort) {
  for (const InvestigationSortDescriptor& descriptor : sort) {
    const std::weak_ordering order = compare(first, second, descriptor.field);
    if (order != 0) {
      // Descending flips the test, not the comparison: for sizes 20 and 10, compare gives greater,
      // so the match of 20 comes first. Ties never reach this line, so neither direction can claim
      // them.
      return descriptor.direction == InvestigationSortDirection::ascending ? order < 0 : order > 0;
    }
  }
  // The path tie-break is ascending whatever directions the descriptors have, and it also gives
  // the whole order when `sort` is empty.
  if (const std::weak_ordering order = ignoringCase(first.path, second.path); order != 0) {
    return order < 0;
  }
  // Separates paths that differ only in case: "/a/B" comes before "/a/b" because byte 0x42 is
  // below 0x62.
  return first.path < second.path;  // bytes; a proper prefix first
}

}  // namespace quorrel
