#include "core/analysis/query/InvestigationPathForms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorrel {
namespace {

// Paths in the order a walk may test them: down, across, back up to a shorter one, into a
// sibling that shares only part of a name, with names that fold to more or fewer bytes, a
// combining mark just after a slash, decomposed letters and bytes that are not UTF-8.
TEST(InvestigationPathFormsTest, EveryPathGetsTheFormOfTheWholePath) {
  const std::vector<std::string> walk{
      "/",
      "/Data",
      "/Data/Stra\xC3\x9F" "e",             // ß folds to "ss"
      "/Data/Stra\xC3\x9F" "e/K\xE2\x84\xAA",  // a Kelvin sign folds to "k"
      "/Data/Strasse",                       // shares "/Data/Stra" with the path before
      "/Data/Strasse/\xCC\x81" "acute",      // a combining mark right after the slash
      "/Data/Cafe\xCC\x81",                  // decomposed: the form composes it
      "/Data/Caf\xC3\xA9/x",
      "/Data/Caf\xC3\xA9/\xFF\xFE-bytes",    // not UTF-8
      "/Data2",
      "/Data",
      "relative/path//double",
      "",
  };
  for (const CaseSensitivity sensitivity : {CaseSensitivity::insensitive, CaseSensitivity::sensitive}) {
    InvestigationPathForms forms(sensitivity);
    for (const std::string& path : walk) {
      EXPECT_EQ(forms.formOf(path), matchingForm(path, sensitivity)) << path;
    }
  }
}

}  // namespace
}  // namespace quorrel
