#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string_view>

#include "Quorrel/settings/VisualizationTabModel.h"

class QColorDialog;
class QToolButton;

namespace quorrel {

// One colour of the custom theme: a well showing the colour, titled with what it colours. The
// well opens a colour dialog without opacity; every colour the dialog moves to is reported at
// once, as the dialog has no OK or Cancel.
class CustomColorWell final : public QWidget {
 public:
  CustomColorWell(std::string_view label, std::function<void(const PickedColor&)> picked, QWidget* parent = nullptr);

  void setColor(const SRGBComponents& color);
  QColor color() const { return color_; }
  QToolButton* well() const { return well_; }
  // The open dialog, if any.
  QColorDialog* dialog() const;

  // The sRGB components of a colour the dialog reported; nothing when it is no colour at all.
  static PickedColor pickedComponents(const QColor& color);

 private:
  void openDialog();
  void paintWell();

  QString label_;
  std::function<void(const PickedColor&)> picked_;
  QToolButton* well_ = nullptr;
  QColor color_;
  QPointer<QColorDialog> dialog_;
};

}  // namespace quorrel
