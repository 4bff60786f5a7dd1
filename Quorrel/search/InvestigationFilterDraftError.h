#pragma once

#include <string>

namespace quorrel {

// Why the editor's draft cannot become a filter: the sentence shown to the user, nothing added.
struct InvestigationFilterDraftError {
  std::string message;

  friend bool operator==(const InvestigationFilterDraftError&, const InvestigationFilterDraftError&) = default;
};

}  // namespace quorrel
