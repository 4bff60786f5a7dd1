#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/UnicodeText.h"

namespace quorrel {

// The matching forms (platform/text/UnicodeText.h) of the paths a walk tests, one after another:
// each path's form keeps the form of the folders it shares with the path before it and works out
// only the rest. A walk goes down the tree, so that is nearly always all but the last name; the
// form of a path is the forms of its names between its slashes (a slash combines with nothing on
// either side), so the result is always matchingForm(path). One serves one walk on one thread.
class InvestigationPathForms {
 public:
  explicit InvestigationPathForms(CaseSensitivity sensitivity) : sensitivity_(sensitivity) {}

  // The form of `path`, valid until the next call.
  std::string_view formOf(std::string_view path);

 private:
  // Where the path before had a slash: its offset there and in the form.
  struct Slash {
    std::size_t inPath = 0;
    std::size_t inForm = 0;
  };

  // Whether `path` has the bytes of the path before up to and with its slash at `slash`.
  bool sharesUpTo(std::string_view path, std::size_t slash) const noexcept;

  CaseSensitivity sensitivity_;
  std::string path_;
  std::string form_;
  std::vector<Slash> slashes_;
};

}  // namespace quorrel
