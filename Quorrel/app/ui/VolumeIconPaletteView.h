#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/access/VolumeInfo.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"

class QHBoxLayout;
class QLineEdit;

namespace quorrel {

// Chooses a volume's icon: one of the sixteen symbols (the current one marked), any emoji typed,
// pasted or picked from our emoji grid, or back to the default. Each choice is stored at once;
// every palette and rail follows the store's change notice.
class VolumeIconPaletteView final : public QWidget {
 public:
  static constexpr int columns = 4;
  static constexpr int width = 230;

  struct Services {
    std::shared_ptr<UserDefaults> settings;
    NotificationCenter& notifications;
    Executor& mainQueue;
  };

  VolumeIconPaletteView(VolumeInfo volume, Services services, QWidget* parent = nullptr);

  void chooseSymbol(const std::string& name);
  // Stores the first character of non-blank text, then empties the field.
  void applyEmojiText(const QString& text);
  void openEmojiPalette();
  void resetIcon();

 private:
  void refresh();

  VolumeInfo volume_;
  Services services_;
  QWidget* grid_ = nullptr;
  QWidget* preview_ = nullptr;
  QLineEdit* emojiField_ = nullptr;
  NotificationObserverToken iconsChanged_;
};

// The palette in a popover beside `anchor`; it closes by clicking elsewhere or pressing Escape.
void showVolumeIconPalettePopover(const VolumeInfo& volume, VolumeIconPaletteView::Services services, QWidget& anchor);

}  // namespace quorrel
