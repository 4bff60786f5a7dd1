#include <gtest/gtest.h>

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr std::string_view kPrecomposed = "caf\xC3\xA9";  // café, é as one code point
constexpr std::string_view kDecomposed = "cafe\xCC\x81";  // café, e + combining acute
constexpr std::string_view kUpperDecomposed = "CAFE\xCC\x81";

TEST(UnicodeText, SameTextsAreCanonicallyEquivalentAndCaseFoldedOnlyWhenAsked) {
  struct Case {
    std::string_view left;
    std::string_view right;
    CaseSensitivity sensitivity;
    bool same;
  };
  for (const Case c : {
           Case{"README", "readme", CaseSensitivity::insensitive, true},
           Case{"README", "readme", CaseSensitivity::sensitive, false},
           Case{kPrecomposed, kDecomposed, CaseSensitivity::sensitive, true},
           Case{kPrecomposed, kUpperDecomposed, CaseSensitivity::insensitive, true},
           Case{"cafe", kPrecomposed, CaseSensitivity::insensitive, false},  // accents count
           Case{"STRASSE",
                "stra\xC3\x9F"
                "e",
                CaseSensitivity::insensitive, true},                              // full folding
           Case{"caf\xE9", "caf\xEF\xBF\xBD", CaseSensitivity::sensitive, true},  // bytes read as shown
       }) {
    EXPECT_EQ(compareText(c.left, c.right, c.sensitivity) == 0, c.same) << c.left << " / " << c.right;
    EXPECT_EQ(matchingForm(c.left, c.sensitivity) == matchingForm(c.right, c.sensitivity), c.same);
  }
}

TEST(UnicodeText, OrdersByCodePointsOfTheMatchingForms) {
  EXPECT_TRUE(compareText("a", "B", CaseSensitivity::insensitive) < 0);
  EXPECT_TRUE(compareText("a", "B", CaseSensitivity::sensitive) > 0);
  EXPECT_TRUE(compareText("ab", "abc", CaseSensitivity::insensitive) < 0);
  EXPECT_TRUE(compareText("z", "\xC3\xA9", CaseSensitivity::insensitive) < 0);  // é sorts after ASCII
  EXPECT_TRUE(compareText("", "", CaseSensitivity::insensitive) == 0);
}

TEST(UnicodeText, FindsWholeCharactersOnly) {
  const std::string haystack = matchingForm("Photo Cafe\xCC\x81 and q\xCC\x83", CaseSensitivity::insensitive);
  struct Case {
    std::string_view needle;
    TextAnchor anchor;
    bool found;
  };
  for (const Case c : {
           Case{"cafe\xCC\x81", TextAnchor::anywhere, true},
           Case{kPrecomposed, TextAnchor::anywhere, true},
           Case{"cafe", TextAnchor::anywhere, false},  // would take the e without its accent
           Case{"q", TextAnchor::anywhere, false},     // q + tilde has no precomposed form
           Case{"q", TextAnchor::end, false},
           Case{"photo", TextAnchor::start, true},
           Case{"hoto", TextAnchor::start, false},
           Case{"and q\xCC\x83", TextAnchor::end, true},
           Case{"PHOTO", TextAnchor::anywhere, true},
           Case{"a longer needle than the whole text searched", TextAnchor::anywhere, false},
       }) {
    EXPECT_EQ(containsMatchingForm(haystack, matchingForm(c.needle, CaseSensitivity::insensitive), c.anchor), c.found)
        << c.needle;
  }
  // A later occurrence counts when an earlier one splits a character.
  EXPECT_TRUE(containsMatchingForm(matchingForm("e\xCC\x83 e", CaseSensitivity::sensitive), "e", TextAnchor::anywhere));
}

TEST(UnicodeText, LowercasesWithoutLanguageRules) {
  EXPECT_EQ(lowercased("JPG"), "jpg");
  EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  EXPECT_EQ(lowercased("I"), "i");
}

}  // namespace
}  // namespace quorrel
