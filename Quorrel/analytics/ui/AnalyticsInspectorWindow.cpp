/*
 * Shows analytics records in a list beside the JSON of the selected one, in a window that a
 * presenter creates on first use. Filter clicks, row changes and the refresh button only call the
 * model. The way back is the model's change signal, which runs refresh() to rebuild the list, the
 * title and the JSON from the model. Rows therefore stand in the order of the model's visible
 * records, and the row handler relies on that order to turn a row number into a record id. The
 * rebuild blocks the list's signals so that it isn't taken for a user's selection.
 */
#include "Quorrel/analytics/ui/AnalyticsInspectorWindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QLocale>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>
#include <utility>

#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString inspectorText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Joins state, date and size with middle dots. The date is cut to milliseconds since the epoch,
// the unit QDateTime takes, and written in local time in the short form of the default locale.
QString inspectorRowDetail(const AnalyticsInspectorRecord& record) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(record.displayDate().time_since_epoch()).count();
  return inspectorText(rawValue(record.state)) + QStringLiteral(" \u00B7 ") +
         QLocale().toString(QDateTime::fromMSecsSinceEpoch(milliseconds), QLocale::ShortFormat) +
         QStringLiteral(" \u00B7 ") + QString::fromStdString(formatFileByteCount(record.size()));
}

// The secondary line's and the provider line's smaller sizes, as parts of the body size.
constexpr double captionScale = 10.0 / 13.0;
// Both factors assume a body size of 13: such a font gives a caption of 10 and a provider line of
// 11, and other body sizes scale in proportion.
constexpr double subheadlineScale = 11.0 / 13.0;
constexpr int rowLineSpacing = 3;
// Custom item data has to start above Qt::UserRole, since the lower roles belong to Qt. The
// delegate paints what is stored under the first of these two.
constexpr int rowDetailRole = Qt::UserRole + 1;
constexpr int rowIdentifierRole = Qt::UserRole + 2;

QFont scaledFont(QFont font, double scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

// Fades the palette's own text colour to 60 percent instead of naming a grey, so the result
// follows light and dark palettes. A selected row starts from the highlighted text colour to stay
// readable on the selection.
QColor secondaryTextColor(const QPalette& palette, bool selected) {
  QColor color = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  color.setAlphaF(0.6);
  return color;
}

// A row of the record list: the event's name in medium weight over the state, date and size in a
// caption's size and the secondary colour.
class InspectorRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Lets the style draw the item without its text, which leaves the background and selection
  // marking native, then draws both lines by hand. Each line is elided at the row's width, so long
  // event names never wrap or spill over.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // initStyleOption has just filled in the event's name; left there, the style would draw it
    // beneath the delegate's own two lines.
    background.text.clear();
    const QWidget* widget = option.widget;
    (widget ? widget->style() : QApplication::style())
        ->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QRect area = option.rect.adjusted(6, 3, -6, -3);
    const QFont name = nameFont(option.font);
    const QFont detail = scaledFont(option.font, captionScale);
    // The painter is shared by all rows, so the font and pen set below must be undone before the
    // next row is drawn.
    painter->save();
    painter->setFont(name);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QFontMetrics nameMetrics(name);
    painter->drawText(QRect(area.left(), area.top(), area.width(), nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));
    painter->setFont(detail);
    painter->setPen(secondaryTextColor(option.palette, selected));
    const QFontMetrics detailMetrics(detail);
    const int detailTop = area.top() + nameMetrics.height() + rowLineSpacing;
    painter->drawText(QRect(area.left(), detailTop, area.width(), detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      detailMetrics.elidedText(index.data(rowDetailRole).toString(), Qt::ElideRight, area.width()));
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    const int height = QFontMetrics(nameFont(option.font)).height() + rowLineSpacing +
                       QFontMetrics(scaledFont(option.font, captionScale)).height();
    return {option.rect.width(), height + 6};
  }

 private:
  static QFont nameFont(QFont font) {
    font.setWeight(QFont::Medium);
    return font;
  }
};

}  // namespace

// Builds the widgets from top to bottom and ends with the subscription and a first refresh(). That
// order matters, because refresh() uses the filter buttons, list, labels and JSON view without
// checking for null.
AnalyticsInspectorWindow::AnalyticsInspectorWindow(std::shared_ptr<AnalyticsController> analytics, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(std::move(analytics)) {
  setWindowTitle(QStringLiteral("Analytics Data"));
  setObjectName(QStringLiteral("analytics-inspector"));
  setMinimumSize(760, 480);
  resize(980, 640);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* provider = new QLabel(QStringLiteral("Provider: TelemetryDeck"), this);
  provider->setObjectName(QStringLiteral("analytics-inspector.provider"));
  provider->setContentsMargins(12, 12, 12, 0);
  provider->setFont(scaledFont(provider->font(), subheadlineScale));
  QPalette providerPalette = provider->palette();
  // QLabel paints its text with the WindowText role, so the faded colour, though derived from
  // Text, has to be stored there.
  providerPalette.setColor(QPalette::WindowText, secondaryTextColor(providerPalette, false));
  provider->setPalette(providerPalette);
  column->addWidget(provider);

  auto* toolbar = new QHBoxLayout;
  toolbar->setContentsMargins(12, 12, 12, 12);
  auto* segments = new QWidget(this);
  segments->setObjectName(QStringLiteral("analytics-inspector.filter"));
  segments->setAccessibleName(QStringLiteral("State"));
  segments->setFixedWidth(360);
  auto* segmentRow = new QHBoxLayout(segments);
  segmentRow->setContentsMargins(0, 0, 0, 0);
  segmentRow->setSpacing(0);
  filter_ = new QButtonGroup(this);
  for (const AnalyticsInspectorFilter filter : allCases<AnalyticsInspectorFilter>()) {
    auto* segment = new QPushButton(inspectorText(rawValue(filter)), segments);
    segment->setCheckable(true);
    AppStyle::markSegment(*segment);
    // The enum's value serves as the button's id. The click handler casts it back to a filter, and
    // refresh() uses it to find the button to check.
    filter_->addButton(segment, static_cast<int>(filter));
    segmentRow->addWidget(segment);
  }
  // idClicked comes from a user's click and not from setChecked(), so refresh() can check a button
  // without setting the filter again.
  QObject::connect(filter_, &QButtonGroup::idClicked, this,
                   [this](int id) { model_.setFilter(static_cast<AnalyticsInspectorFilter>(id)); });
  toolbar->addWidget(segments);
  toolbar->addStretch(1);
  auto* copyVisible = new QPushButton(QStringLiteral("Copy Visible"), this);
  copyVisible->setObjectName(QStringLiteral("analytics-inspector.copy-visible"));
  QObject::connect(copyVisible, &QPushButton::clicked, this, [this] { copyVisibleRecords(); });
  auto* refreshButton = new QPushButton(QStringLiteral("Refresh"), this);
  refreshButton->setObjectName(QStringLiteral("analytics-inspector.refresh"));
  QObject::connect(refreshButton, &QPushButton::clicked, this, [this] { model_.refresh(); });
  toolbar->addWidget(copyVisible);
  toolbar->addWidget(refreshButton);
  column->addLayout(toolbar);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  auto* split = new QSplitter(Qt::Horizontal, this);
  records_ = new QListWidget(split);
  records_->setObjectName(QStringLiteral("analytics-inspector.records"));
  records_->setMinimumWidth(330);
  records_->setSelectionMode(QAbstractItemView::SingleSelection);
  // A view doesn't take ownership of its delegate; the list is passed as parent so that the
  // delegate is deleted with it.
  records_->setItemDelegate(new InspectorRowDelegate(records_));
  // The row is looked up in a newly fetched list of visible records, so the bounds are checked
  // again here. Row -1, which Qt sends when no row is current, leaves the model's selection as it
  // was.
  QObject::connect(records_, &QListWidget::currentRowChanged, this, [this](int row) {
    const auto visible = model_.visibleRecords();
    if (row >= 0 && row < static_cast<int>(visible.size())) {
      model_.select(visible[static_cast<std::size_t>(row)].id());
    }
  });
  auto* detail = new QWidget(split);
  detail->setMinimumWidth(400);
  auto* detailColumn = new QVBoxLayout(detail);
  detailColumn->setContentsMargins(12, 12, 12, 12);
  detailColumn->setSpacing(8);
  auto* header = new QHBoxLayout;
  detailTitle_ = new QLabel(detail);
  detailTitle_->setObjectName(QStringLiteral("analytics-inspector.detail-title"));
  QFont headline = detailTitle_->font();
  headline.setWeight(QFont::DemiBold);
  detailTitle_->setFont(headline);
  copyJSON_ = new QPushButton(QStringLiteral("Copy JSON"), detail);
  copyJSON_->setObjectName(QStringLiteral("analytics-inspector.copy-json"));
  QObject::connect(copyJSON_, &QPushButton::clicked, this, [this] { copySelectedJSON(); });
  header->addWidget(detailTitle_);
  header->addStretch(1);
  header->addWidget(copyJSON_);
  detailColumn->addLayout(header);
  json_ = new QPlainTextEdit(detail);
  json_->setObjectName(QStringLiteral("analytics-inspector.raw-json"));
  json_->setReadOnly(true);
  json_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  json_->setFrameShape(QFrame::NoFrame);
  json_->document()->setDocumentMargin(10);
  json_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: palette(base); border-radius: 6px; }"));
  detailColumn->addWidget(json_, 1);
  split->addWidget(records_);
  split->addWidget(detail);
  // Extra width goes to the detail pane at index 1, while the list keeps its own.
  split->setStretchFactor(1, 1);
  column->addWidget(split, 1);

  modelChanged_ = model_.changed.subscribe([this] { refresh(); });
  refresh();
}

AnalyticsInspectorWindow::~AnalyticsInspectorWindow() = default;

void AnalyticsInspectorWindow::copyVisibleRecords() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(model_.visibleRecordsText()));
}

// With nothing selected the clipboard keeps its content, also when this is called directly and not
// through the button, which is then disabled.
void AnalyticsInspectorWindow::copySelectedJSON() {
  if (const auto text = model_.selectedRecordText()) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(*text));
  }
}

// Brings every widget in line with the model. If the selected record isn't among the visible ones,
// no row becomes current, yet the title and JSON still show it.
void AnalyticsInspectorWindow::refresh() {
  filter_->button(static_cast<int>(model_.filter()))->setChecked(true);
  const auto visible = model_.visibleRecords();
  const auto selected = model_.selectedRecord();
  {
    // Clearing the list and setting its current item would otherwise emit currentRowChanged, and
    // the handler would select records in the model in the middle of the rebuild.
    const QSignalBlocker quiet(records_);
    records_->clear();
    for (const AnalyticsInspectorRecord& record : visible) {
      auto* item = new QListWidgetItem(QString::fromStdString(record.eventName()), records_);
      item->setData(rowDetailRole, inspectorRowDetail(record));
      // Read as one element: the name and its line below; the identifier rides along for scripts.
      item->setData(Qt::AccessibleTextRole, item->text() + QStringLiteral(", ") + item->data(rowDetailRole).toString());
      item->setData(rowIdentifierRole, QString::fromStdString(record.accessibilityIdentifier()));
      if (selected && record.id() == selected->id()) {
        records_->setCurrentItem(item);
      }
    }
  }
  detailTitle_->setText(selected ? QString::fromStdString(selected->eventName()) : QStringLiteral("Select an event"));
  json_->setPlainText(selected ? QString::fromStdString(selected->prettyJSON())
                               : QStringLiteral("Select an event to view its JSON."));
  copyJSON_->setEnabled(selected.has_value());
}

AnalyticsInspectorPresenter::AnalyticsInspectorPresenter(std::shared_ptr<AnalyticsController> analytics,
                                                         bool underTestHarness)
    : analytics_(std::move(analytics)), underTestHarness_(underTestHarness) {}

AnalyticsInspectorPresenter::~AnalyticsInspectorPresenter() = default;

// The window is created once and reused, so its filter and selection survive between calls. It has
// no parent and belongs to window_; giving it Qt::WA_DeleteOnClose would leave that pointer
// dangling. Under the test harness it is created but not brought to the front, and the snapshot is
// still refreshed.
void AnalyticsInspectorPresenter::show() {
  if (!window_) {
    window_ = std::make_unique<AnalyticsInspectorWindow>(analytics_);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Places the window's centre on that of the usable screen area. For an area of 1920 by 1080
      // at the origin and a window of 980 by 640 the centres are (959, 539) and (489, 319), so the
      // window moves to (470, 220).
      window_->move(screen->availableGeometry().center() - window_->rect().center());
    }
  }
  if (!underTestHarness_) {
    bringWindowToFront(*window_);
  }
  analytics_->refreshSnapshot();
}

}  // namespace quorrel
