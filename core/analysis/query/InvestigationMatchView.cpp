// InvestigationMatchView is declared beside the record it makes, in InvestigationMatch.h. Its code
// lives apart from the record's because it lower-cases with the Unicode rules (ICU), which the
// command-line tool, reading records only, does not link.
#include "core/analysis/query/records/InvestigationMatch.h"

#include "platform/format/LossyUTF8.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

InvestigationMatch InvestigationMatchView::record() const {
  std::optional<std::string> extension;
  if (fileExtension) {
    extension = recordedExtension(*fileExtension);
  }
  return InvestigationMatch{std::string(path),    std::string(name), nodeKind,
                            std::move(extension), sizeBytes,         modifiedAtUnixSeconds};
}

std::string InvestigationMatchView::recordedExtension(std::string_view spelled) {
  return isValidUTF8(spelled) ? lowercased(spelled) : lowercased(lossyUTF8(spelled));
}

}  // namespace quorrel
