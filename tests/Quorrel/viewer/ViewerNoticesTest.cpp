/*
 * Checks that each of the three inputs that is set yields one notice, in a fixed order, and that
 * unset inputs leave neither a notice nor a gap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/viewer/ViewerNotices.h"

namespace quorrel {
namespace {

TEST(ViewerNotices, ComeInTheirOrderWithTheirTexts) {
  const std::vector<ViewerNotice> all = ViewerNotices::of("Disk ejected", "Backup.qscan", true);
  ASSERT_EQ(all.size(), 3U);
  // Comparing whole notices pins the last string too, which is worded apart from the others: here
  // a full stop stands where the detail text has a dash.
  EXPECT_EQ(all[0], (ViewerNotice{ViewerNotice::Kind::volumeUnavailable, "externaldrive.badge.xmark",
                                  "Volume unavailable", "\u2014 Disk ejected", "Volume unavailable. Disk ejected"}));
  EXPECT_EQ(all[1], (ViewerNotice{ViewerNotice::Kind::savedScan, "doc.text.magnifyingglass", "Saved Scan",
                                  "\u2014 read-only local document from Backup.qscan",
                                  "Saved scan \u2014 read-only local document from Backup.qscan"}));
  EXPECT_EQ(all[2], (ViewerNotice{ViewerNotice::Kind::readOnly, "lock.shield.fill", "Read-Only Mode",
                                  "\u2014 scanned content is read-only",
                                  "Read-Only Mode is on. Scanned content is read-only."}));
  const std::vector<ViewerNotice> two = ViewerNotices::of("Disk ejected", std::nullopt, true);
  // Without a document name the read-only notice moves up from index 2 to 1.
  ASSERT_EQ(two.size(), 2U);
  EXPECT_EQ(two[1].kind, ViewerNotice::Kind::readOnly);
  EXPECT_TRUE(ViewerNotices::of(std::nullopt, std::nullopt, false).empty());
}

}  // namespace
}  // namespace quorrel
