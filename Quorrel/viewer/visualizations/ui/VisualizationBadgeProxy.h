#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorrel {

// Stands where a visualisation paints one of its badges, so that the badge has a tooltip and is
// an element a screen reader finds, while the picture stays one painted layer. It draws nothing
// and takes no click: the pointer's events pass on to the visualisation beneath.
class VisualizationBadgeProxy final : public QWidget {
 public:
  VisualizationBadgeProxy(const QString& objectName, QWidget* visualization);

  // Over `rect` with `name` and `help`; hidden without a rect. Changes nothing when all three
  // stand as they are, so a paint may call it.
  void place(std::optional<QRect> rect, const QString& name, const QString& help = {});
};

}  // namespace quorrel
