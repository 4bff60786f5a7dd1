#pragma once

#include <string>
#include <string_view>

#include "platform/bundle/BundleInfo.h"

namespace quorrel {

// The text under `key` of a bundle's information, trimmed of white space and line breaks at both
// ends; `fallback`, unchanged, when there is no bundle, no such key (matched exactly), a value
// that is not text or nothing left after trimming.
std::string bundleInformationText(std::string_view key, const BundleInfo* bundle, std::string fallback);

}  // namespace quorrel
