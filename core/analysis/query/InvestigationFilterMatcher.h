#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/query/InvestigationPathForms.h"
#include "core/analysis/query/records/InvestigationFilter.h"
#include "core/analysis/query/records/InvestigationMatch.h"

namespace quorrel {

// An investigation filter made ready to test many nodes: each text value and extension is
// brought into its matching form (platform/text/UnicodeText.h) once, not once per node. Text
// tests ignore case unless asked not to, always count accents and treat canonically equivalent
// forms as equal; a name that is not UTF-8 is tested by its display form. One matcher serves one
// walk on one thread (it keeps scratch buffers, and the forms of the folders a walk is in).
class InvestigationFilterMatcher {
 public:
  explicit InvestigationFilterMatcher(const InvestigationFilter& filter);

  // Whether `match` passes, with ages measured back from `referenceSeconds` (since 1970).
  bool matches(const InvestigationMatchView& match, double referenceSeconds);
  // Whether some test reads the path, which a walk otherwise builds only for kept matches.
  bool readsPath() const noexcept { return readsPath_; }
  // Whether some test reads the extension, which a walk otherwise need not work out.
  bool readsExtension() const noexcept { return readsExtension_; }

 private:
  struct Test {
    InvestigationFilter::Operation operation;
    const InvestigationPredicate* predicate = nullptr;  // points into the filter given
    std::vector<std::string> forms;                     // a text value's matching form, or each extension's
    std::vector<Test> children;                         // of "all", "any" and "not"
  };

  Test prepare(const InvestigationFilter& filter);
  bool passes(const Test& test, const InvestigationMatchView& match, double referenceSeconds);
  bool textMatches(const Test& test, const InvestigationPredicate::Text& text, const InvestigationMatchView& match);
  bool extensionMatches(const Test& test, const InvestigationMatchView& match);

  bool readsPath_ = false;  // before root_: preparing the tests sets these
  bool readsExtension_ = false;
  Test root_;
  std::string subject_;  // the matching form of the name under test
  // The forms of the paths tested, by case sensitivity; made on the first path test of each.
  std::array<std::optional<InvestigationPathForms>, 2> pathForms_;
};

}  // namespace quorrel
