/*
 * Builds and runs the parents' progress window: the operation grids in one panel, a side column of
 * headline, charts and practice list beside them, and a title and buttons that stay outside the
 * scrolled part. The constructor stores the report first, because the grids keep a reference to
 * that member, and fills the changeable parts through showReport(). A newer report enters by
 * setReport(), which overwrites the same member, repaints the grids, feeds the charts and calls
 * showReport() again. Printing composes the stored report onto the preview's surface. Leaving by
 * the practice button sends out the problems first and then closes, and closing deletes the
 * window.
 */
#include "frmprogress.h"

#include "charts.h"
#include "factgrid.h"
#include "palette.h"
#include "progressdocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace nivra {

namespace {

QLabel *heading(const QString &text, int pixels)
{
    // The label has no parent yet; the layout or panel it is put into takes ownership. Its own
    // style sheet wins over the window's 15 px rule for labels, while the colour still comes from
    // the window.
    auto *label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: %1px;").arg(pixels));
    return label;
}

// The four grids with their names, as large as the room allows: two by two, or in one row or
// one column when that makes the squares larger.
class GridPanel : public QWidget
{
public:
    static constexpr int Gap = 14;
    static constexpr int TitleHeight = 24;

    // Both widgets become children of the panel, which deletes them with itself. No layout manages
    // them: they get their places in resizeEvent(), so pairs have to be added before the panel is
    // first sized.
    void add(QLabel *title, FactGrid *grid)
    {
        title->setParent(this);
        grid->setParent(this);
        m_parts.append({title, grid});
    }
    QSize minimumSizeHint() const override
    {
        const int side = FactGrid::MinimumSide;
        // Room for two by two at the smallest readable squares: a side is 18 * 14 = 252, so 518
        // wide and 2 * (252 + 24) + 14 = 566 high.
        return QSize(2 * side + Gap, 2 * (side + TitleHeight) + Gap);
    }
    // The panel asks for no more than its minimum; whatever it gets beyond that comes from the
    // stretch in the window's layout.
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int n = int(m_parts.size());
        // Without grids the row count below would be 0 for every choice of columns, and the height
        // would be divided by it.
        if (n == 0)
            return;
        // Tries each arrangement and keeps the one with the largest square. In 800 by 600 with
        // four grids, one column allows 115, two allow 269 and four allow 189, so two columns win.
        int best = 0, bestColumns = 1;
        for (int columns : {1, 2, 4}) {
            // Rounded up, so a last row that is not full still gets its height: three grids in two
            // columns need two rows.
            const int rows = (n + columns - 1) / columns;
            // The lesser of what the width and the height allow, after the gaps and one title per
            // row are taken off. For two columns in 800 by 600 that is min(393, 269) = 269.
            const int side = qMin((width() - (columns - 1) * Gap) / columns,
                                  (height() - rows * TitleHeight - (rows - 1) * Gap) / rows);
            // A tie keeps the arrangement with fewer columns, since a later one must be strictly
            // larger.
            if (side > best) {
                best = side;
                bestColumns = columns;
            }
        }
        // Below the readable size the grids stop shrinking and may reach past the panel's edge.
        best = qMax(best, FactGrid::MinimumSide);
        // Room left beside grids that the height limits is shared out on both sides.
        const int used = bestColumns * best + (bestColumns - 1) * Gap;
        // Two grids of 269 and a gap use 552 of 800, which leaves 124 on each side. When the grids
        // are wider than the panel the margin is held at 0, so the first column still starts
        // inside it.
        const int left = qMax(0, (width() - used) / 2);
        for (int i = 0; i < n; ++i) {
            // Places run row by row: with two columns, index 3 lands in the second column of the
            // second row.
            const int x = left + (i % bestColumns) * (best + Gap);
            const int y = (i / bestColumns) * (best + TitleHeight + Gap);
            m_parts[i].first->setGeometry(x, y, best, TitleHeight);
            m_parts[i].second->setGeometry(x, y + TitleHeight, best, best);
        }
    }

private:
    // In the order added, which is the order of places; the widgets belong to the panel as its
    // children, not to this list.
    QList<std::pair<QLabel *, FactGrid *>> m_parts;
};

QString otherFactsText(qsizetype n)
{
    return n == 1 ? QStringLiteral("1 more fact was asked that has no square here; the charts and "
                                   "the list count it too.")
                  : QStringLiteral("%1 more facts were asked that have no square here; the charts "
                                   "and the list count them too.")
                        .arg(n);
}

// A cream panel framed in sunshine around a part of the window.
QFrame *framed(const QString &name, QWidget *inside)
{
    // The name must be one the window's style sheet knows, gridsPanel or sidePanel, or the frame
    // gets neither cream nor border. Adding the inner widget to the layout hands it to the frame.
    auto *frame = new QFrame;
    frame->setObjectName(name);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->addWidget(inside);
    return frame;
}

} // namespace

frmProgress::frmProgress(ProgressReport report, const QString &learnerName, QDate today,
                         PreviewProvider preview, QWidget *parent)
    : QWidget(parent, Qt::Window), m_report(std::move(report)), m_learnerName(learnerName),
      m_today(today), m_preview(std::move(preview))
{
    // The style sheet below finds this window by its object name; the same holds for
    // progressContent, progressScroll, lblTitle and the two panels, so a name and its rule must
    // change together.
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Progress"));
    setAccessibleName(QStringLiteral("Progress"));
    // Closing also deletes the window, so it has to be created with new, and a pointer to it must
    // not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // The program's look: a dark window with cream panels framed in sunshine, plum words, and
    // big rounded buttons.
    setStyleSheet(QStringLiteral(
        "#frmProgress, #progressContent { background: #000000; }"
        " #progressScroll, #progressScroll > QWidget > QWidget { background: #000000; }"
        " .QFrame#gridsPanel, .QFrame#sidePanel { background: #FFF8E7;"
        " border: 3px solid #FFC93C; border-radius: 14px; }"
        " QLabel { color: #2B2140; font-size: 15px; background: transparent; }"
        " QLabel#lblTitle { color: #FFF8E7; }"
        " QPushButton { color: #2B2140; background: #FFF8E7; border: 2px solid #2B2140;"
        " border-radius: 12px; padding: 6px 18px; font-size: 17px; font-weight: bold;"
        " min-height: 32px; }"
        " QPushButton:hover { background: #FFFFFF; border-color: #FFC93C; }"
        " QPushButton:pressed { background: #D6E9F8; }"
        " QPushButton:focus { border-color: #7EC8F2; }"
        " QPushButton:disabled { color: #9A93A8; border-color: #9A93A8; }"
        " QListWidget { color: #2B2140; background: #FFFFFF; border: 2px solid #2B2140;"
        " border-radius: 8px; font-size: 15px; }"
        " QScrollBar:vertical { background: #2B2140; width: 16px; border-radius: 8px; }"
        " QScrollBar::handle:vertical { background: #FFC93C; border: 2px solid #FFF8E7;"
        " border-radius: 8px; min-height: 40px; }"
        " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
        " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"
        " QToolTip { color: #2B2140; background: #FFF8E7; border: 2px solid #2B2140;"
        " font-size: 14px; }"));

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("progressContent"));
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(12, 8, 12, 8);
    columns->setSpacing(16);

    auto *panel = new GridPanel;
    // With fewer than four types in the report the remaining entries of grids stay null, which
    // setReport() allows for.
    for (int t = 0; t < int(grids.size()) && t < int(m_report.types.size()); ++t) {
        // The grid gets the member, not the constructor's parameter, which has been moved from;
        // the grid goes on reading that object at each painting.
        grids[size_t(t)] = new FactGrid(m_report, t);
        panel->add(heading(operationTitle(m_report.types.at(t)), 17), grids[size_t(t)]);
    }
    // Stretch 3 against the side column's 2 shares the width about 60 to 40, until the side column
    // meets its maximum and the rest goes to the grids.
    columns->addWidget(framed(QStringLiteral("gridsPanel"), panel), 3);

    // Beside them: what the colours mean, the score per day, the facts missed most.
    auto *side = new QVBoxLayout;
    side->setSpacing(6);
    side->addWidget(new MasteryLegend);
    auto *explain = lblExplain = new QLabel(QStringLiteral(
        "Each square is one fact: the row is the first number, the column the second. For "
        "\u2212 and \u00f7 the row is the number taken away or divided by, the column the "
        "answer. Rest the pointer on a square for its details."));
    explain->setObjectName(QStringLiteral("lblExplain"));
    explain->setWordWrap(true);
    side->addWidget(explain);
    // Without such facts the label is not made and its pointer stays null, so showReport() tests
    // it before use.
    if (!m_report.otherFacts.isEmpty()) {
        const auto n = m_report.otherFacts.size();
        lblOtherFacts = new QLabel(otherFactsText(n));
        lblOtherFacts->setObjectName(QStringLiteral("lblOtherFacts"));
        lblOtherFacts->setWordWrap(true);
        side->addWidget(lblOtherFacts);
    }
    side->addSpacing(6);
    lblHeadline = heading(headlineText(m_report), 16);
    lblHeadline->setObjectName(QStringLiteral("lblHeadline"));
    lblHeadline->setWordWrap(true);
    side->addWidget(lblHeadline);
    // The chart's legend names its two series: the heading stays short enough for the side.
    side->addWidget(heading(QStringLiteral("Per day"), 17));
    // Gives a chart or, without the charts module, a label saying so. Both get the same name and
    // size limits and are held as plain QWidget, so the layout and showReport() need not know
    // which one it is.
    auto chartView = [&](ChartKind kind, const char *name, const QString &accessible) {
        QWidget *view = nullptr;
        if (const ChartsModule *charts = chartsModule()) {
            view = charts->newView(kind, m_report);
        } else {
            auto *missing = new QLabel(chartsMissingText());
            missing->setWordWrap(true);
            view = missing;
        }
        view->setObjectName(QString::fromLatin1(name));
        view->setAccessibleName(accessible);
        view->setMinimumSize(240, 170);
        view->setMaximumHeight(280);
        view->setStyleSheet(QStringLiteral("background: transparent;"));
        return view;
    };
    lblNoDays = new QLabel(QStringLiteral("No answers yet."));
    lblNoDays->setObjectName(QStringLiteral("lblNoDays"));
    side->addWidget(lblNoDays);
    chtScore = chartView(ChartKind::Score, "chtScore",
                         QStringLiteral("Right on the first try and problems answered, per day"));
    side->addWidget(chtScore, 1);
    lblKnownHeading = heading(QStringLiteral("Facts known"), 17);
    side->addWidget(lblKnownHeading);
    chtKnown = chartView(ChartKind::Known, "chtKnown",
                         QStringLiteral("Facts known, per day"));
    side->addWidget(chtKnown, 1);
    side->addSpacing(6);
    side->addWidget(heading(QStringLiteral("Practise now"), 17));
    lstPractise = new QListWidget;
    lstPractise->setObjectName(QStringLiteral("lstPractise"));
    lstPractise->setAccessibleName(QStringLiteral("Practise now"));
    lstPractise->setSelectionMode(QAbstractItemView::NoSelection);
    // The Tab key reaches the list, for keyboard and assistive technology, but a click does not
    // take the focus.
    lstPractise->setFocusPolicy(Qt::TabFocus);
    // No scroll bar is needed, as showReport() makes the list as high as its rows.
    lstPractise->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    side->addWidget(lstPractise);
    cmdPractise = new QPushButton(QStringLiteral("P&ractise these"));
    cmdPractise->setObjectName(QStringLiteral("cmdPractise"));
    cmdPractise->setToolTip(QStringLiteral("Makes these facts the next test"));
    // Has to come after the labels, both chart views, the list and the button have been made,
    // because it uses them without testing for null.
    showReport();
    side->addWidget(cmdPractise, 0, Qt::AlignLeft);
    side->addStretch();
    auto *sideColumn = new QWidget;
    sideColumn->setLayout(side);
    side->setContentsMargins(0, 0, 0, 0);
    QWidget *sidePanel = framed(QStringLiteral("sidePanel"), sideColumn);
    sidePanel->setMaximumWidth(600);
    columns->addWidget(sidePanel, 2);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("progressScroll"));
    // The content grows with the window, but not below its minimum size; from there on the area
    // scrolls.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);

    auto *title = heading(u"How " + learnerName + u" is doing", 22);
    title->setObjectName(QStringLiteral("lblTitle"));
    // A long name wraps, and never makes the window wider than the screen.
    title->setWordWrap(true);
    // Ignored drops the label's width hint, so the text takes whatever width the window has and
    // wraps in it.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdPrint = new QPushButton(QStringLiteral("&Print"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setToolTip(QStringLiteral("Prints this report"));
    cmdClose = new QPushButton(QStringLiteral("&Close"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setToolTip(QStringLiteral("Returns to Nivra Math"));
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 12);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 12, 0, 0);
    root->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 0, 16, 0);
    titleRow->addWidget(title);
    root->addLayout(titleRow);
    // The label exists just when there is an error, and stands above the scroll area so that it
    // stays in sight.
    if (!m_report.error.isEmpty()) {
        lblError = new QLabel(m_report.error);
        lblError->setObjectName(QStringLiteral("lblError"));
        lblError->setWordWrap(true);
        lblError->setStyleSheet(QStringLiteral("color: #2B2140; background: #FFD9D5;"
                                               " border-radius: 6px; padding: 6px;"));
        auto *errorRow = new QHBoxLayout;
        errorRow->setContentsMargins(16, 0, 16, 0);
        errorRow->addWidget(lblError);
        root->addLayout(errorRow);
    }
    root->addWidget(scroll, 1);
    root->addLayout(buttons);

    connect(cmdPractise, &QPushButton::clicked, this, &frmProgress::practise);
    connect(cmdPrint, &QPushButton::clicked, this, &frmProgress::print);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Escape is Close, as in the other windows with a way out of their own.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Goes through the button, so Escape and a click on Close take the same path.
    connect(escape, &QShortcut::activated, cmdClose, &QPushButton::click);
}

// What follows the report: the figures, the charts and the list, shown anew when it changes.
void frmProgress::showReport()
{
    lblHeadline->setText(headlineText(m_report));
    const bool days = !m_report.days.isEmpty();
    lblNoDays->setVisible(!days);
    for (QWidget *view : {chtScore, chtKnown})
        view->setVisible(days);
    lblKnownHeading->setVisible(days);

    // Removes and deletes the old rows, so that a second call does not add to them.
    lstPractise->clear();
    for (const FactStats &fact : m_report.practise) {
        // Giving the list as parent already appends the item; adding it again is not needed.
        auto *item = new QListWidgetItem(practiseLine(fact, m_today), lstPractise);
        item->setToolTip(factToolTip(fact));
        item->setData(Qt::AccessibleTextRole, fact.accessibleName());
    }
    if (m_report.practise.isEmpty())
        new QListWidgetItem(QStringLiteral("Nothing to practise yet."), lstPractise);
    // At least one row, for the line that stands in an empty list.
    const int rows = qMax(1, int(m_report.practise.size()));
    // The style sheet's 15 px rows, with their spacing, and the frame.
    QFont rowFont = lstPractise->font();
    // Must match the font-size the style sheet gives QListWidget, or the height below no longer
    // fits the rows. With a font height of 18, three rows make 3 * 20 + 10 = 70 pixels.
    rowFont.setPixelSize(15);
    lstPractise->setFixedHeight(rows * (QFontMetrics(rowFont).height() + 2) + 10);
    cmdPractise->setEnabled(!m_report.practise.isEmpty());
    if (lblOtherFacts)
        lblOtherFacts->setText(otherFactsText(m_report.otherFacts.size()));
}

// Assigning into the existing member keeps the grids' references valid; replacing the object
// itself would leave them pointing at the old one.
void frmProgress::setReport(ProgressReport report)
{
    // The grids read the report held here: they only need painting again.
    m_report = std::move(report);
    for (FactGrid *grid : grids) {
        if (grid)
            grid->update();
    }
    const ChartsModule *charts = chartsModule();
    // Without the module the two views are plain labels, which cannot take a chart. Without days
    // showReport() hides them, so there is nothing to draw.
    if (charts && !m_report.days.isEmpty()) {
        charts->showInView(chtScore, ChartKind::Score, m_report);
        charts->showInView(chtKnown, ChartKind::Known, m_report);
    }
    showReport();
}

void frmProgress::showOnScreen()
{
    // Opens on the parent's screen, or the primary one without a parent; if no screen is reported,
    // 1024 by 600 is assumed.
    const QScreen *screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 600);
    // The window manager's frame is known once the window is shown; until then a title bar's
    // worth is kept free, so the buttons at the bottom stay on the screen.
    QSize frame = frameGeometry().size() - geometry().size();
    if (!isVisible() || frame.isEmpty())
        frame = frame.expandedTo(QSize(8, 40));
    // The frame comes off first, then the size is capped: a room of 1366 by 728 with the assumed 8
    // by 40 frame gives 1358 by 688.
    const QSize size(qMin(room.width() - frame.width(), 1440),
                     qMin(room.height() - frame.height(), 940));
    resize(size);
    // move() places the outer corner, frame included, so the frame counts in the centring. In a
    // room of 1920 by 1040 at the origin, 1440 by 940 plus 8 by 40 starts at 235, 29.
    move(room.center() -
         QPoint((size.width() + frame.width()) / 2, (size.height() + frame.height()) / 2));
    show();
    raise();
    activateWindow();
}

void frmProgress::print()
{
    // Without a provider printing does nothing; calling an empty std::function would throw.
    if (!m_preview)
        return;
    // The pictures take a moment to draw.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The provider hands out a reference, so the preview window is not owned here. The report is
    // composed onto its surface before it is shown.
    PreviewWindow &preview = m_preview();
    preview.setTxtShow(QStringLiteral("Progress"));
    composeProgressDocument(preview.surface(), m_report, m_learnerName, m_today);
    preview.setTitle(progressDocumentTitle(m_learnerName));
    preview.showPreview();
    // Override cursors stack, so each one set needs its own restore; a return added in between
    // would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
}

void frmProgress::closeEvent(QCloseEvent *event)
{
    // The base class accepts the event first. The deletion follows after this handler, so
    // receivers of closed() can still reach the window.
    QWidget::closeEvent(event);
    Q_EMIT closed();
}

void frmProgress::practise()
{
    // Collects the problem of each listed fact in the report's order. The button is disabled while
    // the list is empty, so a click sends at least one. The request goes out before close(), so it
    // precedes closed().
    QList<qint64> problems;
    for (const FactStats &fact : m_report.practise)
        problems << fact.problem;
    Q_EMIT practiseRequested(problems);
    close();
}

} // namespace nivra
