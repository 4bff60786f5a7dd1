/*
 * Feeds ViewerNotices::of with combinations of its inputs and checks the notices it returns, word
 * for word or by kind and title. The inputs are a volume message, a saved scan's file name, a
 * read-only flag and, last, a settings problem that may be left out. An input that is absent or
 * false adds no notice, and the rest keep their relative order. Position in the list is therefore
 * part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/viewer/content/ViewerNotices.h"

namespace quorrel {
namespace {

TEST(ViewerNotices, ComeInTheirOrderWithTheirTexts) {
  const std::vector<ViewerNotice> all = ViewerNotices::of("Disk ejected", "Backup.qscan", true);
  ASSERT_EQ(all.size(), 3U);
  // The last field is a full sentence with its own wording, not the title and detail joined, so a
  // change to the visible text has to be made there as well.
  EXPECT_EQ(all[0], (ViewerNotice{ViewerNotice::Kind::volumeUnavailable, "externaldrive.badge.xmark",
                                  "Volume unavailable", "\u2014 Disk ejected", "Volume unavailable. Disk ejected"}));
  EXPECT_EQ(all[1], (ViewerNotice{ViewerNotice::Kind::savedScan, "doc.text.magnifyingglass", "Saved Scan",
                                  "\u2014 read-only local document from Backup.qscan",
                                  "Saved scan \u2014 read-only local document from Backup.qscan"}));
  EXPECT_EQ(all[2], (ViewerNotice{ViewerNotice::Kind::readOnly, "lock.shield.fill", "Read-Only Mode",
                                  "\u2014 scanned content is read-only",
                                  "Read-Only Mode is on. Scanned content is read-only."}));
  // Without a file name the saved scan leaves no gap: read-only moves from index 2 to index 1.
  const std::vector<ViewerNotice> two = ViewerNotices::of("Disk ejected", std::nullopt, true);
  ASSERT_EQ(two.size(), 2U);
  EXPECT_EQ(two[1].kind, ViewerNotice::Kind::readOnly);
  EXPECT_TRUE(ViewerNotices::of(std::nullopt, std::nullopt, false).empty());
}

// A settings file that could not be used is told first, with where its damaged copy is kept.
TEST(ViewerNotices, ASettingsProblemAtLaunchIsToldFirstWithTheDamagedCopy) {
  using Outcome = UserDefaultsLoadProblem::Outcome;
  const std::string file = "/home/me/.config/Quorrel/ca.norrick.Quorrel.json";
  // The reason is a clause without a capital or full stop, because it is placed after "because" in
  // the middle of the notice's sentence.
  const UserDefaultsLoadProblem reset{Outcome::reset, file, file + ".corrupt", "it is larger than 16 MiB"};
  // The read-only flag is false here, so the settings notice must be the single entry.
  const std::vector<ViewerNotice> notices = ViewerNotices::of(std::nullopt, std::nullopt, false, reset);
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_EQ(notices[0],
            (ViewerNotice{ViewerNotice::Kind::settingsProblem, "exclamationmark.triangle.fill", "Settings reset",
                          "\u2014 the settings file could not be used because it is larger than 16 MiB: it is kept "
                          "as " + file + ".corrupt, and every setting is back to its default, Read-Only Mode included.",
                          "Settings reset. The settings file could not be used because it is larger than 16 MiB: it "
                          "is kept as " + file + ".corrupt, and every setting is back to its default, Read-Only Mode "
                          "included."}));
  const UserDefaultsLoadProblem partly{Outcome::partlyReset, file, file + ".corrupt", "it holds bytes that are not UTF-8"};
  const UserDefaultsLoadProblem notRead{Outcome::notRead, file, std::nullopt, "it is not a regular file"};
  // Read-only is on in these calls and adds a notice of its own, so finding the settings title at
  // index 0 also shows that it comes first.
  EXPECT_EQ(ViewerNotices::of(std::nullopt, std::nullopt, true, partly)[0].title, "Some settings reset");
  EXPECT_NE(ViewerNotices::of(std::nullopt, std::nullopt, true, partly)[0].detail.find(file + ".corrupt"),
            std::string::npos);
  // This outcome carries no path of a damaged copy, and its title speaks of saving instead of a
  // reset.
  EXPECT_EQ(ViewerNotices::of(std::nullopt, std::nullopt, true, notRead)[0].title, "Settings not saved");
}

}  // namespace
}  // namespace quorrel
