#include "tools/quorrel-ui-shot/StatusMenuShot.h"

#include <QPixmap>

#include "Quorrel/menubar/ui/StatusItemController.h"

namespace quorrel {

std::expected<QImage, std::string> renderStatusMenuShot(const ShotRequest&) {
  StatusItemController controller({});
  QMenu& menu = controller.menu();
  menu.ensurePolished();
  menu.resize(menu.sizeHint());
  const QPixmap picture = menu.grab();
  if (picture.isNull()) {
    return std::unexpected("the status menu could not be drawn");
  }
  return picture.toImage();
}

}  // namespace quorrel
