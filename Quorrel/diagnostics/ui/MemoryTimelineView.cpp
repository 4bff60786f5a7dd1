/*
 * Lays out the timeline window's content: a header with a help button above a stack of four pages,
 * of which one is shown. The view model decides which page applies, and the view refreshes itself
 * whenever one of the three observed fields changes. A click in the chart writes the selected time
 * to the view model, and the change comes back through the same refresh, so the chart never sets
 * its own pin. The view model is held by reference and has to outlive the view.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelineView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/diagnostics/ui/MemoryTimelineChart.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

QString timelineViewText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Changes the palette of this label only. The alpha is set and not multiplied, so applying it
// twice gives the same colour.
void setTimelineSecondary(QLabel* label) {
  QPalette colors = label->palette();
  QColor text = colors.color(QPalette::WindowText);
  text.setAlphaF(0.62F);
  colors.setColor(QPalette::WindowText, text);
  label->setPalette(colors);
}

QLabel* timelineViewLabel(std::string_view text, double scale, QFont::Weight weight, QWidget* parent) {
  auto* label = new QLabel(timelineViewText(text), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  label->setFont(font);
  return label;
}

// A centred symbol, title and description saying why there is nothing to show.
QWidget* timelineUnavailableView(const char* name, std::string_view title, std::string_view description) {
  // Created without a parent; the stacked widget takes ownership when the page is added to it.
  auto* page = new QWidget;
  // The object name is what shownBody() reports for the page.
  page->setObjectName(QString::fromLatin1(name));
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  auto* symbol = new QLabel(page);
  symbol->setPixmap(SymbolIcons::icon("waveform.path.ecg.rectangle").pixmap(48, 48));
  symbol->setAlignment(Qt::AlignCenter);
  layout->addWidget(symbol);
  auto* heading = timelineViewLabel(title, 1.35, QFont::DemiBold, page);
  heading->setAlignment(Qt::AlignCenter);
  layout->addWidget(heading);
  auto* detail = timelineViewLabel(description, 1, QFont::Normal, page);
  detail->setAlignment(Qt::AlignCenter);
  detail->setWordWrap(true);
  // A fixed width gives the word wrap a definite line length, whatever the window's width.
  detail->setFixedWidth(460);
  setTimelineSecondary(detail);
  // Between stretches, so the wrapped description gets the height its width needs.
  auto* detailRow = new QHBoxLayout;
  detailRow->addStretch();
  detailRow->addWidget(detail);
  detailRow->addStretch();
  layout->addLayout(detailRow);
  layout->addStretch();
  // The page itself is named after its heading, so assistive technology can announce why nothing
  // is shown.
  page->setAccessibleName(heading->text());
  return page;
}

QWidget* timelineLoadingView() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("loading"));
  auto* layout = new QVBoxLayout(page);
  layout->setSpacing(12);
  layout->addStretch();
  auto* progress = new QProgressBar(page);
  // An equal minimum and maximum of 0 make Qt show a busy indicator in place of a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setMaximumWidth(160);
  layout->addWidget(progress, 0, Qt::AlignHCenter);
  auto* label = timelineViewLabel(MemoryTimelineWindowViewModel::loadingText, 1, QFont::Normal, page);
  setTimelineSecondary(label);
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

}  // namespace

MemoryTimelineView::MemoryTimelineView(MemoryTimelineWindowViewModel& viewModel, std::function<void()> openHelp,
                                       QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), body_(new QStackedWidget(this)) {
  setObjectName(QStringLiteral("memoryTimelineView"));
  setAccessibleName(timelineViewText(MemoryTimelineWindowViewModel::windowTitle));
  setMinimumSize(840, 640);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(16, 16, 16, 16);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  titles->addWidget(timelineViewLabel(MemoryTimelineWindowViewModel::windowTitle, 1.35, QFont::DemiBold, this));
  auto* subtitle = timelineViewLabel(MemoryTimelineWindowViewModel::subtitle, 1, QFont::Normal, this);
  setTimelineSecondary(subtitle);
  titles->addWidget(subtitle);
  header->addLayout(titles);
  header->addStretch();
  auto* help = new QToolButton(this);
  help->setObjectName(QStringLiteral("memoryTimelineHelp"));
  help->setText(QStringLiteral("Help"));
  help->setIcon(SymbolIcons::icon("questionmark.circle"));
  help->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  help->setToolTip(timelineViewText(MemoryTimelineWindowViewModel::helpToolTip));
  // The callback is moved into the connection and may be empty, in which case the button does
  // nothing.
  QObject::connect(help, &QToolButton::clicked, help, [openHelp = std::move(openHelp)] {
    if (openHelp) {
      openHelp();
    }
  });
  header->addWidget(help, 0, Qt::AlignTop);
  layout->addLayout(header);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  // The order in which pages are added is their index: off 0, loading 1, empty 2, ready 3.
  // refresh() casts the Body value straight to this index, so a page added or moved here needs the
  // same change in that enum.
  body_->addWidget(timelineUnavailableView("off", MemoryTimelineWindowViewModel::offTitle,
                                           MemoryTimelineWindowViewModel::offDescription));
  body_->addWidget(timelineLoadingView());
  body_->addWidget(timelineUnavailableView("empty", MemoryTimelineWindowViewModel::emptyTitle,
                                           MemoryTimelineWindowViewModel::emptyDescription));
  auto* ready = new QWidget;
  ready->setObjectName(QStringLiteral("ready"));
  auto* readyLayout = new QVBoxLayout(ready);
  readyLayout->setContentsMargins(16, 16, 16, 16);
  readyLayout->setSpacing(12);
  auto* explanation = timelineViewLabel(MemoryTimelineWindowViewModel::explanation, 0.88, QFont::Normal, ready);
  explanation->setWordWrap(true);
  setTimelineSecondary(explanation);
  readyLayout->addWidget(explanation);
  // The chart passes no time for a click outside the plot, which clears the selection. Writing the
  // field triggers the subscription below, and that redraws the chart with the new pin.
  chart_ = new MemoryTimelineChart([this](std::optional<Timestamp> time) { viewModel_.selectedTime = time; }, ready);
  readyLayout->addWidget(chart_);
  readyLayout->addStretch();
  body_->addWidget(ready);
  // The stretch gives the pages all the height left below the header and divider.
  layout->addWidget(body_, 1);

  // One handler serves all three fields because refresh() recomputes everything from the view
  // model, whichever of them changed. The tokens are kept in observations_ for as long as the view
  // exists.
  const auto refreshOnChange = [this](const auto&) { refresh(); };
  observations_.push_back(viewModel_.presentation.subscribe(refreshOnChange));
  observations_.push_back(viewModel_.isCollectionEnabled.subscribe(refreshOnChange));
  observations_.push_back(viewModel_.selectedTime.subscribe(refreshOnChange));
  // Chooses the first page and fills the chart, without waiting for a field to change.
  refresh();
}

QString MemoryTimelineView::shownBody() const { return body_->currentWidget()->objectName(); }

void MemoryTimelineView::refresh() {
  using Body = MemoryTimelineWindowViewModel::Body;
  const Body body = viewModel_.body();
  body_->setCurrentIndex(static_cast<int>(body));
  // Chart content is built only for the page that shows it. While another page is up the chart
  // keeps its last content, which is replaced on the next refresh that finds the timeline ready.
  if (body == Body::ready) {
    chart_->setContent(viewModel_.chartContent());
  }
}

}  // namespace quorrel
