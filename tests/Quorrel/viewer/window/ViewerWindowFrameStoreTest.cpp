/*
 * Exercises how window frames are saved per root path in the user defaults, and how a placement is
 * chosen from them and fitted to a screen. The store turns a path into a hashed key, stamps
 * entries with the time of their last use and drops the least recently used beyond its limit.
 * Placement asks the store first for the root's own frame, then for the legacy one, and otherwise
 * takes the centred default, saving the result for next time. The fixture's tests drive time
 * through a plain variable and often look at the defaults directly, to see what was really
 * written.
 */
#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Quorrel/viewer/window/ViewerWindowPlacement.h"

namespace quorrel {
namespace {

class ViewerWindowFrameStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("frame-store-test", {});
  double seconds = 1000;
  // Persistence is on and 128 frames are kept. The clock reads `seconds` at each call, so a test
  // sets the time by assigning to it. Copies of the store share the same defaults object.
  ViewerWindowFrameStore store{defaults, true, 128, [this] {
                                 return Timestamp(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::duration<double>(seconds)));
                               }};

  std::size_t frameEntryCount() const {
    return static_cast<std::size_t>(std::ranges::count_if(
        defaults->keys(), [](const std::string& key) { return key.starts_with(ViewerWindowFrameStore::keyPrefix); }));
  }
};

TEST_F(ViewerWindowFrameStoreTest, KeysHashTheStandardisedPathWithFNV1a) {
  // FNV-1a reference vectors: the empty text is the offset basis; "a" is a published value.
  EXPECT_EQ(ViewerWindowFrameStore::frameKey(""), "quorrel.viewer.windowFrame.v1.cbf29ce484222325");
  EXPECT_EQ(ViewerWindowFrameStore::frameKey("a"), "quorrel.viewer.windowFrame.v1.af63dc4c8601ec8c");
  // A trailing slash, "." and ".." are resolved before hashing, so all these spellings share one
  // entry. Letter case is not folded.
  const std::string projects = ViewerWindowFrameStore::frameKey("/Users/me/Projects");
  EXPECT_EQ(ViewerWindowFrameStore::frameKey("/Users/me/Projects/"), projects);
  EXPECT_EQ(ViewerWindowFrameStore::frameKey("/Users/me/Projects/./"), projects);
  EXPECT_EQ(ViewerWindowFrameStore::frameKey("/Users/me/x/../Projects"), projects);
  EXPECT_NE(ViewerWindowFrameStore::frameKey("/Users/me/projects"), projects);
}

TEST_F(ViewerWindowFrameStoreTest, ASavedFrameReadsBackAndEachReadRefreshesItsLastUse) {
  store.saveFrame({-1440, -20, 1200, 800}, "/data");
  // Saved at 1000 and read at 2000.5, so the later stamp can only come from the read. The half
  // second is exact in binary, which lets the comparison below be exact too.
  seconds = 2000.5;
  EXPECT_EQ(store.storedFrame("/data/"), (WindowRect{-1440, -20, 1200, 800}));
  const auto entry = defaults->object(ViewerWindowFrameStore::frameKey("/data"));
  EXPECT_EQ(entry->dictionaryValue()->at("lastUsedAt").doubleValue(), 2000.5);
  EXPECT_EQ(store.storedFrame("/other"), std::nullopt);
}

TEST_F(ViewerWindowFrameStoreTest, ANegativeSizeIsSavedByItsMagnitudeAndUnusableFramesNeverAre) {
  // Only the signs of the size are dropped: the origin stays at 10, 20 and is not moved to the
  // opposite corner.
  store.saveFrame({10, 20, -300, -200}, "/neg");
  EXPECT_EQ(store.storedFrame("/neg"), (WindowRect{10, 20, 300, 200}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // One unusable value per frame: NaN, infinity or a zero width. All go to the same key, checked
  // after each save, so a single one slipping through would show.
  for (const WindowRect frame : {WindowRect{nan, 0, 10, 10}, WindowRect{0, inf, 10, 10}, WindowRect{0, 0, 0, 10},
                                 WindowRect{0, 0, 10, nan}, WindowRect{0, 0, inf, 10}}) {
    store.saveFrame(frame, "/bad");
    EXPECT_FALSE(defaults->object(ViewerWindowFrameStore::frameKey("/bad")).has_value())
        << frame.x << " " << frame.y << " " << frame.width << " " << frame.height;
  }
}

TEST_F(ViewerWindowFrameStoreTest, MalformedEntriesReadAsNoneStayAndTheNextSaveReplacesThem) {
  using Dictionary = DefaultsValue::Dictionary;
  const Dictionary whole{{"x", 1}, {"y", 2}, {"width", 300}, {"height", 200}};
  // Both helpers alter a copy of a valid entry in one place, so a refusal can only be due to that
  // one change.
  auto without = [&](const char* key) {
    Dictionary entry = whole;
    entry.erase(key);
    return entry;
  };
  auto with = [&](const char* key, DefaultsValue value) {
    Dictionary entry = whole;
    entry.insert_or_assign(key, std::move(value));
    return entry;
  };
  // Reading is stricter than saving: a negative height is refused here, not turned into its
  // magnitude. Nor is the text "12" read as a number, or true as 1.
  const std::vector<DefaultsValue> malformed{
      DefaultsValue("not a dictionary"), without("y"), with("width", 0), with("height", -5),
      with("x", "12"), with("width", std::numeric_limits<double>::quiet_NaN()), with("y", true)};
  for (const DefaultsValue& entry : malformed) {
    const std::string key = ViewerWindowFrameStore::frameKey("/m");
    defaults->set(key, entry);
    EXPECT_EQ(store.storedFrame("/m"), std::nullopt) << entry.toJson().dump();
    EXPECT_EQ(defaults->object(key)->toJson(), entry.toJson()) << "left in place";  // NaN is never equal
  }
  store.saveFrame({5, 6, 7, 8}, "/m");
  EXPECT_EQ(store.storedFrame("/m"), (WindowRect{5, 6, 7, 8}));

  // Integers read as doubles, and unknown keys survive a refreshing read.
  defaults->set(ViewerWindowFrameStore::frameKey("/int"), with("note", "kept"));
  // The entry was stored with integers and without a last use, and is still readable.
  EXPECT_EQ(store.storedFrame("/int"), (WindowRect{1, 2, 300, 200}));
  EXPECT_EQ(defaults->object(ViewerWindowFrameStore::frameKey("/int"))->dictionaryValue()->at("note"),
            DefaultsValue("kept"));
}

TEST_F(ViewerWindowFrameStoreTest, PruningRemovesTheLeastRecentlyUsedUndatedFirstTiesByKey) {
  for (int index = 0; index < 128; ++index) {
    // Roots 0 and 1 are both stamped 5, root 2 gets 12 and root 127 gets 137, so the oldest place
    // is shared by exactly two entries.
    seconds = index < 2 ? 5 : 10 + index;  // the first two tie
    store.saveFrame({0, 0, 100, 100}, fmt::format("/root{}", index));
  }
  EXPECT_EQ(frameEntryCount(), 128u) << "exactly the limit: nothing removed";
  const std::string first = ViewerWindowFrameStore::frameKey("/root0");
  const std::string second = ViewerWindowFrameStore::frameKey("/root1");
  // The tie is settled by the hashed keys, not the paths, so the test works out which of the two
  // sorts first and expects that one to go.
  const std::string tieLoser = std::min(first, second);
  const std::string tieKeeper = std::max(first, second);

  seconds = 1000;
  // The 129th save prunes by itself: the new entry stays and one of the tied pair goes.
  store.saveFrame({0, 0, 100, 100}, "/root128");
  EXPECT_EQ(frameEntryCount(), 128u);
  EXPECT_FALSE(defaults->object(tieLoser).has_value());
  EXPECT_TRUE(defaults->object(tieKeeper).has_value());

  // An entry without a last use goes before every dated one, even the oldest.
  const std::string undated = ViewerWindowFrameStore::frameKey("/undated");
  // Written past the store, so nothing is pruned yet and 129 entries exist until the explicit call
  // below.
  defaults->set(undated, DefaultsValue::Dictionary{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
  store.pruneStoredFrames();
  EXPECT_FALSE(defaults->object(undated).has_value());
  EXPECT_TRUE(defaults->object(tieKeeper).has_value());
}

TEST_F(ViewerWindowFrameStoreTest, WithPersistenceOffNothingIsReadOrWritten) {
  store.saveFrame({1, 2, 300, 400}, "/kept");
  defaults->set(std::string(ViewerWindowFrameStore::legacyFrameKey),
                DefaultsValue::Dictionary{{"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}});
  // Taken after both entries are in place, so anything added or removed by the switched-off copy
  // shows up as a difference.
  const std::vector<std::string> before = defaults->keys();
  ViewerWindowFrameStore recovery = store;
  recovery.persistenceEnabled = false;
  // With a limit of 0, a prune that ignored the switch would remove the stored frames.
  recovery.maximumRetainedFrames = 0;
  recovery.saveFrame({1, 2, 3, 4}, "/new");
  recovery.pruneStoredFrames();
  EXPECT_EQ(recovery.storedFrame("/kept"), std::nullopt);
  EXPECT_EQ(recovery.legacyFrame(), std::nullopt);
  EXPECT_EQ(defaults->keys(), before);
}

TEST(ViewerWindowPlacement, FitsAFrameIntoTheVisibleArea) {
  const WindowRect visible{0, 25, 1440, 875};
  const ViewerWindowPlacement::Size minimum{1100, 660};
  struct Case {
    const char* what;
    WindowRect frame;
    WindowRect visible;
    ViewerWindowPlacement::Size minimum;
    WindowRect fitted;
  };
  // The far-edge case: 1000 + 1200 passes the right edge at 1440, so x becomes 1440 - 1200 = 240,
  // and y becomes 900 - 700 = 200, where 900 is 25 + 875. A frame grown to the minimum keeps its
  // origin when it still fits, as 100 + 1100 and 100 + 660 do.
  const Case cases[] = {
      {"too large: exactly the visible area", {-50, -80, 3000, 2000}, visible, minimum, visible},
      {"origin outside: moved in", {-300, -10, 1200, 700}, visible, minimum, {0, 25, 1200, 700}},
      {"far edge outside: moved back", {1000, 500, 1200, 700}, visible, minimum, {240, 200, 1200, 700}},
      {"too small: grows to the minimum", {100, 100, 500, 300}, visible, minimum, {100, 100, 1100, 660}},
      {"short screen", {0, 0, 1300, 900}, {0, 0, 1000, 600}, {1000, 600}, {0, 0, 1000, 600}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ViewerWindowPlacement::fit(c.frame, c.visible, c.minimum), c.fitted) << c.what;
  }
}

TEST_F(ViewerWindowFrameStoreTest, PlacementPrefersTheRootsFrameThenTheLegacyOneThenTheCentredDefault) {
  const WindowRect centred{40, 30, 1360, 840};
  const WindowRect screen{0, 0, 1440, 900};
  // Nothing is stored yet, so the default is used and also saved for "/a"; the later check on "/a"
  // relies on that.
  EXPECT_EQ(ViewerWindowPlacement::place(store, "/a", centred, screen),
            (ViewerWindowPlacement{centred, ViewerWindowPlacement::Size{1100, 660}, true}));

  defaults->set(std::string(ViewerWindowFrameStore::legacyFrameKey),
                DefaultsValue::Dictionary{{"x", -100}, {"y", 10}, {"width", 1200}, {"height", 700}});
  // The legacy x of -100 is moved in to 0 while the size, above the minimum, stays.
  EXPECT_EQ(ViewerWindowPlacement::place(store, "/b", centred, screen).frame, (WindowRect{0, 10, 1200, 700}));
  EXPECT_EQ(store.storedFrame("/b"), (WindowRect{0, 10, 1200, 700})) << "the fitted legacy frame is remembered";
  EXPECT_EQ(ViewerWindowPlacement::place(store, "/a", centred, screen).frame, centred) << "its own frame first";

  store.saveFrame({10, 10, 3000, 2000}, "/c");
  // The screen is smaller than the usual 1100 by 660 minimum, so the minimum shrinks to the screen
  // and the frame fills it.
  const ViewerWindowPlacement small = ViewerWindowPlacement::place(store, "/c", centred, WindowRect{0, 0, 1000, 600});
  EXPECT_EQ(small, (ViewerWindowPlacement{{0, 0, 1000, 600}, ViewerWindowPlacement::Size{1000, 600}}));

  // Otherwise "/d" would take the legacy frame instead of the default.
  defaults->remove(ViewerWindowFrameStore::legacyFrameKey);
  // Without a screen there is nothing to fit to, and no minimum size is given.
  const ViewerWindowPlacement headless = ViewerWindowPlacement::place(store, "/d", centred, std::nullopt);
  EXPECT_EQ(headless, (ViewerWindowPlacement{centred, std::nullopt, true}));
  EXPECT_EQ(store.storedFrame("/d"), centred) << "saved without a screen too";

  ViewerWindowFrameStore recovery = store;
  recovery.persistenceEnabled = false;
  // "/b" has a stored frame by now, but a store with persistence off does not offer it.
  EXPECT_EQ(ViewerWindowPlacement::place(recovery, "/b", centred, screen).frame, centred);
}

}  // namespace
}  // namespace quorrel
