/*
 * Checks the helpers that compare, search, trim, split, lower-case and count text, with fixed
 * examples and, for comparison, against a plain reference built on ICU. Comparison and search rest
 * on a matching form: invalid UTF-8 replaced, case folded when asked, the result composed to NFC.
 * referenceForm computes it step by step, and the randomized test holds matchingForm, compareText
 * and compareTextToForm to it. Many inputs are byte escapes, so that composed, decomposed and
 * broken sequences stay distinct in the source.
 */
#include "platform/text/UnicodeText.h"

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <random>
#include <string>
#include <vector>

#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

// The matching form as its definition gives it, the whole text through ICU at once: what the
// helper's shortcuts must agree with.
std::string referenceForm(std::string_view text, CaseSensitivity sensitivity) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* composing = icu::Normalizer2::getNFCInstance(status);
  const icu::Normalizer2* decomposing = icu::Normalizer2::getNFDInstance(status);
  // Invalid bytes become U+FFFD before ICU sees the text, so "caf" with a stray E9 and "caf" with
  // a replacement character share one form.
  const std::string display = lossyUTF8(text);
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(display);
  if (sensitivity == CaseSensitivity::insensitive) {
    // Decomposing first lets folding work on base letters apart from their marks. Folding can
    // leave text that is not normalized, which is why composing has to come last.
    unicode = decomposing->normalize(unicode, status);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
  }
  std::string form;
  composing->normalize(unicode, status).toUTF8String(form);
  // ICU calls do nothing once the status holds a failure, so one check after the last step covers
  // them all.
  EXPECT_TRUE(U_SUCCESS(status));
  return form;
}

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
    // Equality is asked in two ways because compareText takes shortcuts of its own and could
    // disagree with the full forms.
    EXPECT_EQ(compareText(c.left, c.right, c.sensitivity) == 0, c.same) << c.left << " / " << c.right;
    EXPECT_EQ(matchingForm(c.left, c.sensitivity) == matchingForm(c.right, c.sensitivity), c.same);
  }
}

TEST(UnicodeText, OrdersByCodePointsOfTheMatchingForms) {
  // Folded, a (0x61) comes before b (0x62); unfolded, B (0x42) comes before a, so the order flips
  // with the sensitivity.
  EXPECT_TRUE(compareText("a", "B", CaseSensitivity::insensitive) < 0);
  EXPECT_TRUE(compareText("a", "B", CaseSensitivity::sensitive) > 0);
  EXPECT_TRUE(compareText("ab", "abc", CaseSensitivity::insensitive) < 0);
  EXPECT_TRUE(compareText("z", "\xC3\xA9", CaseSensitivity::insensitive) < 0);  // é sorts after ASCII
  EXPECT_TRUE(compareText("", "", CaseSensitivity::insensitive) == 0);
}

// compareText skips shared prefixes without ICU, and compareTextToForm reads ASCII straight from
// the text; both must agree with comparing the full forms.
TEST(UnicodeText, ComparingAgreesWithTheOrderOfTheMatchingForms) {
  // The pieces are meant to interact where they are joined: marks and a Hangul final merge with
  // the text before them, some letters fold to several, and cut sequences can complete each other,
  // as E2 82 followed by AC makes the euro sign.
  const std::vector<std::string> pieces{"a",
                                        "A",
                                        "e",
                                        "E",
                                        "z",
                                        "/",
                                        "@AZ[`az{",  // the bounds of the letters, in a run lowered eight at a time
                                        "Node_Modules-12",
                                        "\xC3\xA9",
                                        "e\xCC\x81",
                                        "E\xCC\x81",
                                        "\xCC\x81",
                                        "\xC3\x9F",
                                        "SS",
                                        "\xE2\x82",
                                        "\xAC",
                                        "\xFF",
                                        "\xC0",
                                        "\xC4\xB0",
                                        "\xE6\x97\xA5",
                                        "q\xCC\x83",
                                        "\xC3\xA8",
                                        "\xC7\x85",
                                        "\xE6\x97\xA5\xE6\x9C\xAC",  // CJK, which no rule touches
                                        "\xEA\xB0\x80",
                                        "\xE1\x86\xA8",  // a Hangul syllable, a final consonant it absorbs
                                        "\xE2\x84\xAA",
                                        "\xEF\xAC\x80"};  // Kelvin sign and "ff", folded to ASCII
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(11);
  const auto text = [&] {
    std::string made;
    // Zero to five pieces, so empty and equal texts occur too.
    for (int count = static_cast<int>(random() % 6); count > 0; --count) {
      made += pieces[random() % pieces.size()];
    }
    return made;
  };
  for (int round = 0; round < 20'000; ++round) {
    // The common start exercises the prefix skipping where it is delicate. If it ends in e and
    // only the left text goes on with U+0301, the forms already differ at that letter, é against
    // e, so skipping past the e would give a wrong answer.
    const std::string shared = text();
    const std::string left = shared + text();
    const std::string right = shared + text();
    for (const CaseSensitivity sensitivity : {CaseSensitivity::insensitive, CaseSensitivity::sensitive}) {
      // std::string compares bytes as unsigned values, and the byte order of UTF-8 is the order of
      // code points, so this is the order the helpers must give.
      const int expected = referenceForm(left, sensitivity).compare(referenceForm(right, sensitivity));
      ASSERT_EQ(matchingForm(left, sensitivity), referenceForm(left, sensitivity)) << left;
      const std::weak_ordering order = compareText(left, right, sensitivity);
      // Only the sign of the reference counts; checking less and equal settles greater as well.
      ASSERT_EQ(order < 0, expected < 0) << left << " / " << right;
      ASSERT_EQ(order == 0, expected == 0) << left << " / " << right;
      // A new buffer for each comparison, so nothing carries over from an earlier one.
      std::string scratch;
      const std::weak_ordering againstForm =
          compareTextToForm(left, referenceForm(right, sensitivity), sensitivity, scratch);
      ASSERT_EQ(againstForm < 0, expected < 0) << left << " / form of " << right;
      ASSERT_EQ(againstForm == 0, expected == 0) << left << " / form of " << right;
    }
  }
}

// What compareText relies on: a character below U+0300 never merges with the text before it.
TEST(UnicodeText, CharactersBelowCombiningMarksStartANewPieceOfTheForm) {
  for (char32_t character = 0x80; character < 0x300; ++character) {
    // Two-byte UTF-8 made by hand: the lead byte takes the bits above the low six, the second byte
    // those six. U+00E9 gives C3 A9.
    const std::string encoded{static_cast<char>(0xC0 | (character >> 6)), static_cast<char>(0x80 | (character & 0x3F))};
    for (const std::string before : {"a", "A", "\xC3\xA9", "e\xCC\x81", "q\xCC\x83", "\xCC\x81", "\xC4\xB0"}) {
      for (const CaseSensitivity sensitivity : {CaseSensitivity::insensitive, CaseSensitivity::sensitive}) {
        // Because the form of the whole is the two forms joined, a comparison may start at such a
        // character without converting what stands before it.
        ASSERT_EQ(referenceForm(before + encoded, sensitivity),
                  referenceForm(before, sensitivity) + referenceForm(encoded, sensitivity))
            << std::hex << static_cast<std::uint32_t>(character);
      }
    }
  }
}

TEST(UnicodeText, FindsWholeCharactersOnly) {
  // In this form é is a single code point, so the bytes of "cafe" do not occur at all. The q does
  // occur, with its tilde as a separate code point after it, and must be turned down because of
  // that mark.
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
    // The search takes no sensitivity, so "PHOTO" is found only because its needle was folded like
    // the haystack. Both must be forms of the same sensitivity.
    EXPECT_EQ(containsMatchingForm(haystack, matchingForm(c.needle, CaseSensitivity::insensitive), c.anchor), c.found)
        << c.needle;
  }
  // A later occurrence counts when an earlier one splits a character.
  EXPECT_TRUE(containsMatchingForm(matchingForm("e\xCC\x83 e", CaseSensitivity::sensitive), "e", TextAnchor::anywhere));
}

TEST(UnicodeText, TrimsUnicodeBlanksAtBothEndsOnly) {
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \t\r\n a b \v\f"), "a b");
  // No-break space, line separator and ideographic space are blanks too.
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\xC2\xA0\xE2\x80\xA8x\xE3\x80\x80"), "x");
  // C2 85 is U+0085, the next-line control, a blank of two bytes. A text of blanks alone trims to
  // nothing.
  EXPECT_EQ(trimmingWhitespaceAndNewlines(" \xC2\x85 "), "");
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\xE2\x80\x8B" "x"), "\xE2\x80\x8B" "x");  // zero width space is not
  // A byte that is not UTF-8 is no blank: it ends the trimming and is kept as it is.
  EXPECT_EQ(trimmingWhitespaceAndNewlines("\xFF "), "\xFF");
}

TEST(UnicodeText, LowercasesFullyWithoutLanguageRules) {
  EXPECT_EQ(lowercased("JPG"), "jpg");
  EXPECT_EQ(lowercased("I"), "i");                                    // no Turkish dotless i
  EXPECT_EQ(lowercased("BAC\xE2\x84\xAAUP"), "backup");               // Kelvin sign
  // Two bytes become three, i and U+0307, so the result can be longer than the input.
  EXPECT_EQ(lowercased("\xC4\xB0"), "i\xCC\x87");                     // dotted capital I grows
  EXPECT_EQ(lowercased("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");  // ÉTÉ
  // The matching form would replace the FF with U+FFFD; lower-casing must keep the byte.
  EXPECT_EQ(lowercased("\xC3\x89\xFF"), "\xC3\xA9\xFF");              // bytes that are not UTF-8 stay
  EXPECT_EQ(lowercased(""), "");
}

TEST(UnicodeText, FirstCharacterKeepsAWholeGraphemeCluster) {
  struct Case {
    std::string_view text;
    std::string_view first;
  };
  // Regional indicators pair up from the start of the text, so four of them are two flags and the
  // first character is eight bytes long.
  for (const Case& c : {
           Case{"", ""},
           Case{"ab", "a"},
           Case{"\xC3\xA9t\xC3\xA9", "\xC3\xA9"},
           Case{"e\xCC\x81x", "e\xCC\x81"},                                   // e + combining acute
           Case{"\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
                "\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6"},                          // two flags: the first
           Case{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6!",
                "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6"},  // a family
           Case{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // skin tone
       }) {
    EXPECT_EQ(firstCharacter(c.text), c.first) << c.text;
  }
  // How broken bytes group is left open. The result must not be empty, or a loop that takes one
  // character at a time would stand still.
  EXPECT_FALSE(firstCharacter("\xFF\xFEz").empty()) << "bytes that are not UTF-8 still give a character";
}

TEST(UnicodeText, CountsUserPerceivedCharacters) {
  struct Case {
    std::string_view text;
    std::size_t count;
  };
  for (const Case& c : {
           Case{"", 0},
           Case{"abc", 3},
           Case{"a\r\nb", 3},                                                     // CR LF is one
           Case{"Cafe\xCC\x81", 4},                                                // e + combining acute
           Case{"\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 2},  // two flags
           Case{"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6!", 2},  // a family, "!"
           Case{"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},                         // skin tone
       }) {
    EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
  }
  // A lower bound, as the grouping of FF and FE is left open: the z and at least one character for
  // the bad bytes.
  EXPECT_GE(graphemeCount("\xFF\xFEz"), 2U) << "bytes that are not UTF-8 still count";
}

TEST(UnicodeText, EndsOfCharactersAreByteOffsetsThatNeverSplitOne) {
  using Ends = std::vector<std::size_t>;
  EXPECT_EQ(graphemeEnds(""), Ends{});
  EXPECT_EQ(graphemeEnds("ab"), (Ends{1, 2}));
  // Each entry is the offset just past a character, so the last equals the length in bytes. CR LF
  // fills offsets 1 and 2 and ends at 3, with no entry at 2.
  EXPECT_EQ(graphemeEnds("a\r\nb"), (Ends{1, 3, 4}));
  EXPECT_EQ(graphemeEnds("e\xCC\x81\xC3\xA9"), (Ends{3, 5}));  // e + combining acute, then é
  EXPECT_EQ(graphemeEnds("\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6x"), (Ends{8, 9}));  // a flag, then x
}

TEST(UnicodeText, SplitsAtBlanksAndSeparators) {
  using Pieces = std::vector<std::string_view>;
  // The separators split in addition to blanks, and a run of either, such as the comma and space
  // here, leaves no empty piece. Dots and case are untouched.
  EXPECT_EQ(splitAtWhitespaceAndNewlines(".mov, zip;psd  .TAR.GZ", ",;"), (Pieces{".mov", "zip", "psd", ".TAR.GZ"}));
  EXPECT_EQ(splitAtWhitespaceAndNewlines("a\xE3\x80\x80" "b\nc\xC2\xA0", ""), (Pieces{"a", "b", "c"}));
  EXPECT_EQ(splitAtWhitespaceAndNewlines("a;b", ","), (Pieces{"a;b"}));
  EXPECT_TRUE(splitAtWhitespaceAndNewlines(" ,, ", ",").empty());
}

TEST(UnicodeText, LowercasedTextAgreesWithLowercasedOnEveryRoad) {
  const std::string longASCII(200, 'Q');
  // Between them the inputs are empty, short and long ASCII, accented, invalid, and one that
  // shrinks: the Kelvin sign takes three bytes and its k one. Whatever way LowercasedText goes,
  // its view must equal the plain function's result.
  for (std::string_view text : {std::string_view(""), std::string_view("IMG_0001.JPG"), std::string_view(longASCII),
                                std::string_view("\xC3\x89T\xC3\x89.PDF"), std::string_view("BAC\u212AUP"),
                                std::string_view("A\xFF\xFEZ")}) {
    EXPECT_EQ(LowercasedText(text).view(), lowercased(text)) << text;
  }
}

TEST(UnicodeText, RecognisesNumbersOfEveryScript) {
  // More than decimal digits count: the Roman eight, the one half and the circled one are numbers
  // in Unicode too.
  for (std::string_view numbers : {"0123", "\u0663\u0664", "\uFF17", "\u2167", "\u00BD", "\u2460"}) {
    EXPECT_TRUE(consistsOfNumbers(numbers)) << numbers;
  }
  // One character that is no number fails the whole text, be it a blank, a sign or a stray byte,
  // and so does having no characters.
  for (std::string_view other : {"", "12a", "1 2", "-1", "1\xFF", "\xFF"}) {
    EXPECT_FALSE(consistsOfNumbers(other)) << other;
  }
}

TEST(UnicodeText, ReplacesEverythingButLettersMarksNumbersAndTheKeptCharacters) {
  struct Case {
    std::string_view text;
    std::string_view expected;
  };
  // Replacement goes by character and does not merge neighbours: the colon and slash after "path"
  // give two underscores, while the four bytes of the emoji give one.
  const Case cases[] = {
      {"uuid:AB-12|root-sha256:ff", "uuid_AB-12_root-sha256_ff"},
      {"path:/Users/a b/Photos", "path__Users_a_b_Photos"},
      {"caf\xC3\xA9/e\xCC\x81", "caf\xC3\xA9_e\xCC\x81"},        // letters and combining marks stay
      {"\xD9\xA3\xE2\x85\xAB.x", "\xD9\xA3\xE2\x85\xAB_x"},      // Arabic-Indic three, Roman twelve
      {"a\xFF\x80z", "a__z"},                                    // each stray byte counts once
      {"\xF0\x9F\x98\x80", "_"},                                 // an emoji is one character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(replacingNonAlphanumerics(c.text, "-_", '_'), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace quorrel
