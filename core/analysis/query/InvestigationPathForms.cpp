#include "core/analysis/query/InvestigationPathForms.h"

#include <algorithm>
#include <cstring>

namespace quorrel {

bool InvestigationPathForms::sharesUpTo(std::string_view path, std::size_t slash) const noexcept {
  return path.size() > slash && std::memcmp(path.data(), path_.data(), slash + 1) == 0;
}

std::string_view InvestigationPathForms::formOf(std::string_view path) {
  std::size_t from = 0;
  if (path.size() > path_.size() && path[path_.size()] == '/' && path.starts_with(path_) && !path_.empty()) {
    // Inside the path before, as a walk goes into a folder: all of its form stays.
    slashes_.push_back({path_.size(), form_.size()});
    form_ += '/';
    from = path_.size() + 1;
  } else {
    // Beside it or above: the form up to the last slash both share stays.
    while (!slashes_.empty() && !sharesUpTo(path, slashes_.back().inPath)) {
      slashes_.pop_back();
    }
    if (!slashes_.empty()) {
      from = slashes_.back().inPath + 1;
      form_.resize(slashes_.back().inForm + 1);
    } else {
      form_.clear();
    }
  }
  path_.resize(from);
  path_.append(path.substr(from));
  while (true) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    appendMatchingForm(path.substr(from, slash - from), sensitivity_, form_);
    if (slash == path.size()) {
      return form_;
    }
    slashes_.push_back({slash, form_.size()});
    form_ += '/';
    from = slash + 1;
  }
}

}  // namespace quorrel
