/*
 * Builds root identities, bindings and assessments for coverage tests, each one resting on the one
 * before. A value the factory rejects is recorded as a test failure with its text or message.
 */
#pragma once

#include <gtest/gtest.h>

#include "core/coverage/CompletenessAssessment.h"
#include "core/coverage/CompletenessBinding.h"

namespace quorrel::testing {

inline CompletenessRootIdentity rootIdentity(std::string_view text = "device:16777232|root-inode:2") {
  auto identity = CompletenessRootIdentity::make(text);
  EXPECT_TRUE(identity.has_value()) << text;
  return *identity;
}

// The version defaults to 7, so a test can write binding(7) against binding(6) and have two
// bindings that differ in nothing but the published version.
inline CompletenessBinding binding(std::uint64_t publishedVersion = 7,
                                   CompletenessScope scope = CompletenessScope::wholeRoot) {
  return CompletenessBinding{rootIdentity(), scope, 3, publishedVersion};
}

inline CompletenessAssessment assessment(CompletenessSubject subject, CompletenessState state,
                                         std::set<CompletenessReason> reasons,
                                         const CompletenessBinding& boundTo = binding()) {
  auto made = CompletenessAssessment::make(boundTo, subject, state, reasons);
  EXPECT_TRUE(made.has_value()) << (made ? "" : made.error().message());
  return *made;
}

}  // namespace quorrel::testing
