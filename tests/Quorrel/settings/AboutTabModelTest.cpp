/*
 * Checks how text stored in a bundle's JSON information becomes what the about tab shows. The
 * first test takes the text lookup alone, with its trimming and its fallback. The second reads
 * whole tab models from no bundle, a partly filled one and one with a single key, and compares the
 * finished lines.
 */
#include "Quorrel/settings/AboutTabModel.h"

#include <gtest/gtest.h>

#include "Quorrel/crashloop/BundleInformationText.h"

namespace quorrel {
namespace {

TEST(BundleInformationTextTest, AnswersTheTrimmedTextOrTheFallback) {
  // The value's type counts as well as its content: 42 and true are not strings, and a string of
  // blanks trims to nothing, so these give the fallback just as a missing key does.
  const BundleInfo bundle(nlohmann::json{{"QuorrelGitCommit", "  abc 123\n"},
                                         {"Blank", " \t\n"},
                                         {"Number", 42},
                                         {"Flag", true},
                                         {"Empty", ""}});
  struct Case {
    const char* key;
    std::string expected;
  };
  for (const Case& c : {Case{"QuorrelGitCommit", "abc 123"}, Case{"quorrelgitcommit", "dev"}, Case{"Blank", "dev"},
                        Case{"Number", "dev"}, Case{"Flag", "dev"}, Case{"Empty", "dev"}, Case{"Missing", "dev"}}) {
    EXPECT_EQ(bundleInformationText(c.key, &bundle, "dev"), c.expected) << c.key;
  }
  EXPECT_EQ(bundleInformationText("QuorrelGitCommit", nullptr, "dev"), "dev");
  EXPECT_EQ(bundleInformationText("Missing", &bundle, ""), "");
  EXPECT_EQ(bundleInformationText("Missing", &bundle, " padded "), " padded ") << "the fallback is answered as given";
}

TEST(AboutTabModelTest, ReadsTheBuildWithFallbacks) {
  const AboutTabModel none = AboutTabModel::read(nullptr);
  EXPECT_EQ(none.versionLine(), "Version ? (build ?)");
  EXPECT_EQ(none.builtLine(), "Built dev build");
  EXPECT_EQ(none.commitLine(), "Commit dev");
  EXPECT_EQ(none.edition, "Development");

  // The build number 34 is a JSON number rather than a string, so it shows as ?. The version keeps
  // its own spaces next to those of the line, hence the doubled ones.
  const BundleInfo bundle(nlohmann::json{{"CFBundleShortVersionString", " 1.2 "},
                                         {"CFBundleVersion", 34},
                                         {"QuorrelBuildDate", "2026-12-16\n"},
                                         {"QuorrelDistributionMode", "sideload"}});
  const AboutTabModel about = AboutTabModel::read(&bundle);
  EXPECT_EQ(about.versionLine(), "Version  1.2  (build ?)") << "the version is shown as stored";
  EXPECT_EQ(about.versionAccessibleName(), "Version  1.2 , build ?");
  EXPECT_EQ(about.builtLine(), "Built 2026-12-16");
  EXPECT_EQ(about.edition, "Development");
  const BundleInfo direct(nlohmann::json{{"QuorrelDistributionMode", "direct"}});
  EXPECT_EQ(AboutTabModel::read(&direct).edition, "Direct Download");
}

}  // namespace
}  // namespace quorrel
