/*
 * Builds a colour legend panel once, in its constructor, from a single content object. The header,
 * an optional horizon slider and the colour rows go into one vertical layout, in the order in
 * which the helpers are called. User input leaves only through the callbacks, and a callback that
 * is not set is skipped. The panel's height comes from the bottom up: wrapping row labels decide
 * the height of the list, the scroll area caps it, and the size hint of the panel reads the total
 * from the layout.
 */
#include "Quorrel/viewer/visualizations/ui/SemanticColorLegendView.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorrel {

namespace {

QString legendText(const std::string& text) { return QString::fromStdString(text); }

QFrame* legendDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setObjectName("legendDivider");
  return line;
}

// Takes two points off the widget's font but stops at 6: 10 becomes 8, while 7 becomes 6. A font
// sized in pixels reports -1 points and so gets 6 as well.
QFont legendCaptionFont(QWidget* widget, bool semibold) {
  QFont font = widget->font();
  font.setPointSizeF(std::max(6.0, font.pointSizeF() - 2));
  if (semibold) {
    font.setWeight(QFont::DemiBold);
  }
  return font;
}

// A row's 9 by 9 swatch circle with a faint outline, then its symbol in a column 13 wide. Painted
// rather than held as pixmaps, so that they stay sharp at any device pixel ratio.
class SemanticLegendRowMarks : public QWidget {
 public:
  static constexpr int kSwatch = 9;
  static constexpr int kSpacing = 6;
  static constexpr int kSymbolColumn = 13;
  static constexpr int kSymbol = 11;

  SemanticLegendRowMarks(const SemanticColorLegendContent::Row& row, QWidget* parent)
      : QWidget(parent),
        fill_(QColor::fromRgbF(unitComponent(row.red), unitComponent(row.green), unitComponent(row.blue),
                               unitComponent(row.alpha))),
        symbol_(QIcon::fromTheme(legendText(row.symbolName))) {
    // 9 + 6 + 13 = 28 wide and 13 high, whether or not there is a symbol, so the labels of all
    // rows start at the same x.
    setFixedSize(kSwatch + kSpacing + kSymbolColumn, kSymbolColumn);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor stroke = palette().color(QPalette::WindowText);
    stroke.setAlphaF(0.22f);
    painter.setPen(QPen(stroke, 0.5));
    painter.setBrush(fill_);
    // Dividing by 2.0 keeps half pixels; with these sizes the circle starts at (13 - 9) / 2.0 = 2.
    const double top = (height() - kSwatch) / 2.0;
    // Inset by half the 0.5 pen on each side, so the outline stays inside the 9 by 9 swatch
    // instead of being cut off at the widget's edge.
    painter.drawEllipse(QRectF(0.25, top + 0.25, kSwatch - 0.5, kSwatch - 0.5));
    if (!symbol_.isNull()) {
      // Centres the 11 wide symbol in its 13 wide column: 9 + 6 + 1 = 16 from the left. An icon
      // missing from the theme leaves the column blank.
      const int left = kSwatch + kSpacing + (kSymbolColumn - kSymbol) / 2;
      symbol_.paint(&painter, QRect(left, (height() - kSymbol) / 2, kSymbol, kSymbol));
    }
  }

 private:
  // Colour components slightly outside the unit range are pulled back before they reach QColor:
  // 1.02 becomes 1 and -0.1 becomes 0.
  static float unitComponent(double value) { return static_cast<float>(std::clamp(value, 0.0, 1.0)); }

  QColor fill_;
  QIcon symbol_;
};

// The list of rows, as tall as the rows at the width it is given up to a limit, and scrolling
// only beyond it: a list cut short shows its scroll bar's arrows beside the first rows.
class SemanticLegendRowsArea : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;

  // Needed for the panel's layout to ask for a height at a given width; a plain scroll area does
  // not offer one, and the other parts of the panel have no wrapping text to do so.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    const QWidget* list = widget();
    // A layout can ask before the list has been set; the area then takes no height.
    if (list == nullptr) {
      return 0;
    }
    const int rows = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
    // Rows needing 250 get 250 and nothing scrolls; rows needing 520 get 400 and the rest is
    // reached by scrolling.
    return std::min(rows, SemanticColorLegendView::kRowsMaximumHeight);
  }
  QSize sizeHint() const override {
    const QSize list = widget() != nullptr ? widget()->sizeHint() : QSize();
    return {list.width(), heightForWidth(list.width())};
  }
  // Replaces the scroll area's own minimum, so that the rows are what gives way when the panel is
  // placed in less height than it asks for.
  QSize minimumSizeHint() const override { return {0, 0}; }
};

}  // namespace

SemanticColorLegendView::SemanticColorLegendView(SemanticColorLegendContent::Inputs inputs, Callbacks callbacks,
                                                 QWidget* parent)
    : QFrame(parent), content_(std::move(inputs)), callbacks_(std::move(callbacks)) {
  setObjectName("semanticColorLegend");
  setAccessibleName(legendText(content_.panelAccessibilityLabel()));
  setMinimumWidth(190);
  setMaximumWidth(280);
  // A rounded panel outlined faintly in the text colour, whatever the appearance.
  const QColor text = palette().color(QPalette::WindowText);
  setStyleSheet(QStringLiteral("#semanticColorLegend { background: palette(window); border-radius: 9px; "
                               "border: 0.5px solid rgba(%1, %2, %3, 0.12); }")
                    .arg(text.red())
                    .arg(text.green())
                    .arg(text.blue()));
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 41));
  shadow->setBlurRadius(4);
  shadow->setOffset(0, 2);
  setGraphicsEffect(shadow);
  // The layout must exist before the helpers run, since they reach it through layout().
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(7);
  layout->setContentsMargins(9, 9, 9, 9);
  addHeader();
  // The slider brings its own divider, so content without a horizon shows just one line between
  // header and rows.
  if (const auto control = content_.horizonControl()) {
    layout->addWidget(legendDivider(this));
    addHorizonControl(*control);
  }
  layout->addWidget(legendDivider(this));
  addRows();
  // Comes last because the size hint measures the parts already in the layout.
  resize(sizeHint());
}

QSize SemanticColorLegendView::sizeHint() const {
  constexpr int kIdealWidth = 230;
  // 230 lies between the minimum width of 190 and the maximum of 280, so the height is measured at
  // a width the panel can really have.
  return {kIdealWidth, heightForWidth(kIdealWidth)};
}

void SemanticColorLegendView::addHeader() {
  auto* header = new QHBoxLayout();
  header->setSpacing(6);
  auto* menuButton = new QToolButton(this);
  menuButton->setObjectName("legendModeMenu");
  menuButton->setAutoRaise(true);
  menuButton->setPopupMode(QToolButton::InstantPopup);
  const QIcon modeIcon = QIcon::fromTheme("preferences-desktop-color");
  menuButton->setToolButtonStyle(modeIcon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
  menuButton->setIcon(modeIcon);
  menuButton->setText(legendText(content_.menuLabel()));
  // The button draws its own menu arrow: in a margin of its own, or it overlaps the text's end.
  menuButton->setStyleSheet(QStringLiteral("QToolButton { padding-right: 18px; } "
                                           "QToolButton::menu-indicator { subcontrol-origin: padding; "
                                           "subcontrol-position: right center; }"));
  menuButton->setFont(legendCaptionFont(this, true));
  menuButton->setToolTip(legendText(content_.menuTooltip()));
  menuButton->setAccessibleName(legendText(content_.menuAccessibilityLabel()));
  menuButton->setAccessibleDescription(legendText(content_.menuAccessibilityHint()));
  auto* menu = new QMenu(menuButton);
  for (const auto& choice : content_.modeChoices()) {
    QAction* action = menu->addAction(legendText(choice.title));
    // Only the active mode is checkable, so the other entries carry no check mark.
    action->setCheckable(choice.checked);
    action->setChecked(choice.checked);
    // Copied out of the loop variable, because the handler runs long after the loop has ended.
    const SemanticColorMode mode = choice.mode;
    connect(action, &QAction::triggered, this, [this, mode] {
      if (callbacks_.onSelectMode) {
        // Keep this the last step of the handler: the callback may lead to this panel being
        // replaced, so no member should be touched afterwards.
        callbacks_.onSelectMode(mode);
      }
    });
  }
  menuButton->setMenu(menu);
  header->addWidget(menuButton);
  header->addStretch(1);
  auto* hideButton = new QToolButton(this);
  hideButton->setObjectName("legendHide");
  hideButton->setAutoRaise(true);
  hideButton->setText(QString::fromUtf8("\xE2\x9C\x95"));
  hideButton->setFont(legendCaptionFont(this, true));
  hideButton->setToolTip(legendText(content_.hideLabel()));
  hideButton->setAccessibleName(legendText(content_.hideLabel()));
  connect(hideButton, &QToolButton::clicked, this, [this] {
    if (callbacks_.onHide) {
      callbacks_.onHide();
    }
  });
  header->addWidget(hideButton);
  // layout() returns the base type, which has no addLayout; the cast holds as long as the
  // constructor installs a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addLayout(header);
}

// Maps a span linearly onto whole slider positions and back again, so a chosen span is exact to
// one thousandth of the range.
void SemanticColorLegendView::addHorizonControl(const SemanticColorLegendContent::HorizonControl& control) {
  auto* box = new QWidget(this);
  box->setObjectName("legendHorizon");
  box->setToolTip(QString::fromUtf8(SemanticColorLegendContent::kHorizonTooltip));
  box->setAccessibleName("Modified Age horizon");
  box->setAccessibleDescription(legendText(control.dateText));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(3);
  auto* title = new QLabel(legendText(control.title), box);
  title->setFont(legendCaptionFont(this, true));
  column->addWidget(title);
  auto* slider = new QSlider(Qt::Horizontal, box);
  slider->setObjectName("legendHorizonSlider");
  slider->setAccessibleName("Modified Age horizon");
  slider->setRange(0, kSliderSteps);
  // One keyboard or accessibility step is a twentieth of the range.
  slider->setSingleStep(kSliderSteps / 20);
  slider->setPageStep(kSliderSteps / 20);
  const double range = control.maximumSpan - control.minimumSpan;
  // With spans from 10 to 110, a span of 35 gives (35 - 10) / 100 * 1000 = 250. An empty range
  // would divide by zero, so it puts the handle at 0.
  slider->setValue(range > 0 ? static_cast<int>(std::lround((control.span - control.minimumSpan) / range * kSliderSteps))
                             : 0);
  // Connected after setValue, so setting the initial position does not report a change. The
  // control is captured by value because the reference ends with the constructor, while the slider
  // lives on.
  connect(slider, &QSlider::valueChanged, this, [this, control, range](int value) {
    if (callbacks_.onAgeHorizonChange) {
      // The inverse of the initial position: 250 gives 10 + 100 * 250 / 1000 = 35. The range is a
      // double, so the division does not truncate. A slider tracks by default, so this runs during
      // a drag and not just on release.
      callbacks_.onAgeHorizonChange(
          content_.horizonDateForSpan(control.minimumSpan + range * value / kSliderSteps));
    }
  });
  column->addWidget(slider);
  auto* relative = new QLabel(legendText(control.relativeText), box);
  relative->setFont(legendCaptionFont(this, false));
  relative->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(relative);
  layout()->addWidget(box);
}

void SemanticColorLegendView::addRows() {
  auto* scroll = new SemanticLegendRowsArea(this);
  scroll->setObjectName("legendRows");
  // Lets the list follow the width of the viewport, which is what makes long labels wrap; with the
  // horizontal bar off, anything wider would be out of reach.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* list = new QWidget(scroll);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(5);
  for (const auto& row : content_.rows()) {
    auto* line = new QWidget(list);
    line->setObjectName("legendRow");
    line->setAccessibleName(legendText(row.label));
    auto* parts = new QHBoxLayout(line);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(SemanticLegendRowMarks::kSpacing);
    parts->addWidget(new SemanticLegendRowMarks(row, line));
    auto* label = new QLabel(legendText(row.label), line);
    label->setObjectName("legendRowLabel");
    // Wrapping is what gives the line, and through it the whole list, a height that depends on the
    // width.
    label->setWordWrap(true);
    label->setFont(legendCaptionFont(this, false));
    parts->addWidget(label, 1);
    rows->addWidget(line);
  }
  // Takes up spare height below the last row, so the rows keep their spacing of 5 instead of
  // spreading out.
  rows->addStretch(1);
  // Set only once the list has its layout and rows, as QScrollArea expects; the scroll area then
  // owns the list.
  scroll->setWidget(list);
  layout()->addWidget(scroll);
}

}  // namespace quorrel
