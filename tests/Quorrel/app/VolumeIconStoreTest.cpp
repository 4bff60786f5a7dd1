/*
 * Checks how a volume's icon choice is keyed, defaulted, written, reset and read back. The cases
 * share the fixture's `defaults`, so a pick made through one VolumeInfo can be read through
 * another that yields the same key. setEmoji, setSymbol and resetIcon write; storedIcons, icon and
 * symbolName read the same dictionary back. Notifications are counted from the moment a
 * PostedNotifications is made, so its place in a test decides which writes it sees.
 */
#include "Quorrel/app/VolumeIconStore.h"

#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

// rootKind stays at its default, which has to be something other than directory: the tests expect
// drive symbols from these volumes, not "folder".
VolumeInfo iconVolumeAt(std::string path, std::string uuid = {}, bool isLocal = true) {
  VolumeInfo volume;
  volume.rootURL = std::move(path);
  volume.volumeUUID = std::move(uuid);
  volume.isLocal = isLocal;
  return volume;
}

// Carries a volume UUID on purpose. A folder must still be keyed by its path, otherwise two
// folders on one volume would share one icon.
VolumeInfo folderAt(std::string path) {
  VolumeInfo folder = iconVolumeAt(std::move(path), "5A1D-0000");
  folder.rootKind = ScanRootKind::directory;
  return folder;
}

using VolumeIconStoreTest = testing::SettingsDefaultsTest;

TEST_F(VolumeIconStoreTest, KeysSurviveRenamesAndIgnoreATrailingSlash) {
  // The UUID is trimmed before use, so stray blanks or a line break around it do not make a second
  // key for the same volume.
  EXPECT_EQ(VolumeIconStore::volumeKey(iconVolumeAt("/media/usb", " 1234-ABCD \n")), "uuid:1234-ABCD");
  EXPECT_EQ(VolumeIconStore::volumeKey(iconVolumeAt("/media/usb", "")), "path:/media/usb");
  EXPECT_EQ(VolumeIconStore::volumeKey(folderAt("/home/ana/Music/")), "path:/home/ana/Music");
  EXPECT_EQ(VolumeIconStore::volumeKey(folderAt("/home/ana/Music")), "path:/home/ana/Music");
  // The root's only slash has to survive the trimming of trailing slashes; without that exception
  // the key would be a bare "path:".
  EXPECT_EQ(VolumeIconStore::volumeKey(iconVolumeAt("/")), "path:/");
}

TEST_F(VolumeIconStoreTest, DefaultSymbolsFollowTheKindOfRoot) {
  EXPECT_EQ(VolumeIconStore::defaultSymbolName(folderAt("/home/ana/")), "folder");
  EXPECT_EQ(VolumeIconStore::defaultSymbolName(iconVolumeAt("/")), "internaldrive");
  EXPECT_EQ(VolumeIconStore::defaultSymbolName(iconVolumeAt("/media/usb")), "externaldrive");
  // This differs from the USB case in isLocal, which is what turns a drive symbol into the server
  // one.
  EXPECT_EQ(VolumeIconStore::defaultSymbolName(iconVolumeAt("/mnt/nas", "", false)), "server.rack");
}

TEST_F(VolumeIconStoreTest, AnEmojiPickKeepsItsFirstWholeCharacter) {
  const VolumeInfo usb = iconVolumeAt("/media/usb", "1234");
  testing::PostedNotifications posted({settings_notifications::volumeIconsChanged});
  // A family (three people joined by zero-width joiners), then a flag.
  const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
  // The family is 18 bytes: three 4-byte emoji and two 3-byte joiners. Cutting after the first
  // code point would keep 4 bytes and lose two people, so the cut has to follow whole visible
  // characters. The surrounding blanks and the flag after it are dropped.
  VolumeIconStore::setEmoji("  " + family + "\xF0\x9F\x87\xA8\xF0\x9F\x87\xA6 ", usb, *defaults);
  EXPECT_EQ(VolumeIconStore::storedIcons(*defaults).at("uuid:1234"), "emoji:" + family);
  EXPECT_EQ(VolumeIconStore::icon(usb, *defaults), VolumeIconValue{VolumeIconValue::Emoji{family}});
  // An emoji has no symbol name, so callers that can only draw symbols get the volume's default
  // one.
  EXPECT_EQ(VolumeIconStore::symbolName(usb, *defaults), "externaldrive");
  ASSERT_EQ(posted.posted.size(), 1u);
  EXPECT_EQ(posted.posted[0].value<std::string>("volumeKey"), "uuid:1234");

  // Blank input is not a reset: the earlier pick stays stored and the count stays at 1.
  VolumeIconStore::setEmoji(" \n\t", usb, *defaults);
  VolumeIconStore::setSymbol("  ", usb, *defaults);
  EXPECT_EQ(posted.posted.size(), 1u) << "blank text writes and posts nothing";
  EXPECT_EQ(VolumeIconStore::storedIcons(*defaults).at("uuid:1234"), "emoji:" + family);
}

TEST_F(VolumeIconStoreTest, SymbolPicksAndResetsRoundTrip) {
  const VolumeInfo music = folderAt("/home/ana/Music/");
  VolumeIconStore::setSymbol(" music.note ", music, *defaults);
  // Written with a trailing slash and read without one; both give the key "path:/home/ana/Music".
  EXPECT_EQ(VolumeIconStore::icon(folderAt("/home/ana/Music"), *defaults),
            VolumeIconValue{VolumeIconValue::Symbol{"music.note"}});
  // Made after setSymbol, so the two notifications counted below come from the resets alone.
  testing::PostedNotifications posted({settings_notifications::volumeIconsChanged});
  VolumeIconStore::resetIcon(music, *defaults);
  VolumeIconStore::resetIcon(music, *defaults);
  EXPECT_EQ(posted.posted.size(), 2u) << "a reset posts even when there was nothing to forget";
  EXPECT_EQ(VolumeIconStore::icon(music, *defaults), VolumeIconValue{VolumeIconValue::Symbol{"folder"}});
}

TEST_F(VolumeIconStoreTest, ReadsOnlyNonEmptyStringEntries) {
  // Of four entries two remain: the empty string and the number 3 are dropped. "emoji:" with
  // nothing after it is still a non-empty string, so it is kept and read as a symbol of that name.
  defaults->set(settings::volumeIconsKey, DefaultsValue::Dictionary{{"path:/a", "film"},
                                                                     {"path:/b", ""},
                                                                     {"path:/c", 3},
                                                                     {"path:/d", "emoji:"}});
  EXPECT_EQ(VolumeIconStore::storedIcons(*defaults).size(), 2u);
  EXPECT_EQ(VolumeIconStore::icon(folderAt("/a"), *defaults), VolumeIconValue{VolumeIconValue::Symbol{"film"}});
  EXPECT_EQ(VolumeIconStore::icon(folderAt("/b"), *defaults), VolumeIconValue{VolumeIconValue::Symbol{"folder"}});
  EXPECT_EQ(VolumeIconStore::icon(folderAt("/d"), *defaults), VolumeIconValue{VolumeIconValue::Symbol{"emoji:"}});
  // A value that is not a dictionary at all reads as no stored icons.
  defaults->set(settings::volumeIconsKey, "film");
  EXPECT_TRUE(VolumeIconStore::storedIcons(*defaults).empty());
}

}  // namespace
}  // namespace quorrel
