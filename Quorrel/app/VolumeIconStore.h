#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "Quorrel/access/VolumeInfo.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The icon a volume or folder root is shown with: a symbol name, or one emoji character (a whole
// grapheme cluster, so a flag or a family emoji stays one character). Drawing it is the views'.
struct VolumeIconValue {
  struct Symbol {
    std::string name;
    friend bool operator==(const Symbol&, const Symbol&) = default;
  };
  struct Emoji {
    std::string character;
    friend bool operator==(const Emoji&, const Emoji&) = default;
  };
  std::variant<Symbol, Emoji> value;

  friend bool operator==(const VolumeIconValue&, const VolumeIconValue&) = default;
};

// The user's icon picks, one user default (a dictionary from volume key to icon) keyed so that a
// volume keeps its icon across renames and remounts. Callers pass the session's store. Every
// change posts ".volumeIconsChanged" with the "volumeKey" changed.
class VolumeIconStore {
 public:
  VolumeIconStore() = delete;

  static constexpr std::array<std::string_view, 16> symbolChoices{
      "internaldrive", "externaldrive", "server.rack", "film",     "tv",         "music.note",
      "photo",         "folder",        "doc",         "archivebox", "gamecontroller", "book",
      "tray.full",     "shippingbox",   "heart",       "star"};

  // "uuid:<UUID>" for a volume with a UUID, else "path:<root path>" without one trailing "/".
  static std::string volumeKey(const VolumeInfo& volume);
  static std::string defaultSymbolName(const VolumeInfo& volume);

  // The stored picks; entries that are not a non-empty string are dropped.
  static std::map<std::string, std::string> storedIcons(const UserDefaults& defaults);
  static VolumeIconValue icon(const VolumeInfo& volume, const UserDefaults& defaults);
  // Where only a symbol can be shown: the picked symbol, else the default one.
  static std::string symbolName(const VolumeInfo& volume, const UserDefaults& defaults);

  // A name or text that is blank once trimmed changes nothing and posts nothing.
  static void setSymbol(std::string_view name, const VolumeInfo& volume, UserDefaults& defaults);
  // Keeps the first character of the trimmed text.
  static void setEmoji(std::string_view text, const VolumeInfo& volume, UserDefaults& defaults);
  // Forgets the pick (posting also when there was none).
  static void resetIcon(const VolumeInfo& volume, UserDefaults& defaults);

  static void postIconsChanged(const std::string& volumeKey);
};

}  // namespace quorrel
