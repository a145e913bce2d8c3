/*
 * Draws one operation's facts as a grid of coloured, lettered squares, with tool tips, arrow keys
 * and a table for assistive technology. Geometry turns an area into squares, and painting, hit
 * testing and the rectangles given to tool tips and screen readers rest on it, so they agree. A
 * square goes by one index, row * 13 + column, headers not counted: 7 x 8 is 7 * 13 + 8 = 99. The
 * current index moves by key, and while the grid has focus each move is announced and shown as a
 * tool tip. MasteryLegend explains the same colours and letters.
 */
#include "factgrid.h"

#include "palette.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

namespace nivra {

namespace {

constexpr int Cells = FactGrid::Side * FactGrid::Side;

// The square the grid and its headers fill, and one cell's side, inside an area.
struct Geometry
{
    // The largest square that fits, centred in the area and cut into 14 units a side: one for the
    // headers, 13 for the facts. An area of 400 by 280 gives a side of 280, a unit of 20 and a
    // left edge 60 in.
    QRectF square;
    qreal unit = 0;

    explicit Geometry(const QRectF &area)
    {
        const qreal side = qMin(area.width(), area.height());
        square = QRectF(area.center() - QPointF(side, side) / 2, QSizeF(side, side));
        unit = side / (FactGrid::Side + 1);
    }
    QRectF cell(int row, int column) const // 0 is the header row or column
    {
        return QRectF(square.topLeft() + QPointF(column * unit, row * unit), QSizeF(unit, unit));
    }
};

QFont gridFont(qreal unit, bool bold)
{
    // At 28 px a square the size is 14 (half); at 18 px it is 13, as 0.73 * 18 = 13.1 still allows
    // it; at 10 px it is 7. It never goes below 6.
    QFont f(QStringLiteral("DejaVu Sans"));
    // Half a square, and up to what a parent reads with ease (13 px) where a square still
    // holds "12": from squares of 18 px on.
    f.setPixelSize(qMax(6, qRound(qMax(unit * 0.5, qMin(13.0, unit * 0.73)))));
    f.setBold(bold);
    return f;
}

// A square of the grid to assistive technology: its name says the fact and how it went.
class FactCellAccessible : public QAccessibleInterface
{
public:
    // Holds the grid weakly, as assistive technology may keep the square after the widget is gone.
    // What it reports is read from the grid at each call, so it holds no copy that could go stale.
    FactCellAccessible(FactGrid *grid, int index) : m_grid(grid), m_index(index) {}

    bool isValid() const override { return !m_grid.isNull(); }
    // A square is no QObject, so Qt cannot find its interface through one; FactGridAccessible
    // registers it by hand instead.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_grid.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_grid)
            return {};
        const FactStats &f = fact();
        if (t == QAccessible::Name)
            return f.accessibleName();
        if (t == QAccessible::Description)
            return factToolTip(f);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_grid)
            return {};
        // The index splits back into row and column: 99 / 13 is 7 and 99 % 13 is 8. The rectangle
        // is then moved to screen coordinates, which the interface asks for.
        const QRect r = m_grid->cellRect(m_index / FactGrid::Side, m_index % FactGrid::Side);
        return QRect(m_grid->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.focusable = true;
        // Focus is reported for the current square alone, and only while the grid itself has the
        // keyboard focus.
        if (!m_grid || !m_grid->isVisible())
            s.invisible = true;
        else if (m_grid->hasFocus() && m_grid->currentCell() == m_index)
            s.focused = true;
        return s;
    }

private:
    // Does not test m_grid: callers must have done so first, as text() does.
    const FactStats &fact() const
    {
        return m_grid->fact(m_index / FactGrid::Side, m_index % FactGrid::Side);
    }

    QPointer<FactGrid> m_grid;
    int m_index;
};

// The grid to assistive technology: a table of its 169 squares, row by row.
class FactGridAccessible : public QAccessibleWidget
{
public:
    explicit FactGridAccessible(FactGrid *grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The squares were registered with Qt under ids of their own, and nothing else here removes
    // them, so they go with the table.
    ~FactGridAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return Cells; }
    // Makes a square's interface when it is first asked for and keeps its id, so later calls
    // return the same object. The hash is mutable because this is a const method.
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= Cells)
            return nullptr;
        if (auto it = m_cells.constFind(index); it != m_cells.cend())
            return QAccessible::accessibleInterface(*it);
        auto *cell = new FactCellAccessible(grid(), index);
        m_cells.insert(index, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    // Looks only through squares already made by child(); an interface that did not come from
    // there gives -1.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_cells.cbegin(); it != m_cells.cend(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        return grid()->hasFocus() ? child(grid()->currentCell()) : nullptr;
    }
    // The point comes in screen coordinates. Over the headers or outside the square there is no
    // child.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        const int index = grid()->cellIndexAt(grid()->mapFromGlobal(QPoint(x, y)));
        return index < 0 ? nullptr : child(index);
    }

private:
    FactGrid *grid() const { return static_cast<FactGrid *>(widget()); }
    mutable QHash<int, QAccessible::Id> m_cells;
};

// Returning nullptr for other classes lets Qt go on to its other factories. The name must match
// the class with its namespace, and the cast relies on that test.
QAccessibleInterface *factGridAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("nivra::FactGrid") && object && object->isWidgetType())
        return new FactGridAccessible(static_cast<FactGrid *>(object));
    return nullptr;
}

} // namespace

// Takes the stored codes as well as plain signs and gives the typographic sign; any other code
// comes back unchanged.
QString operationSign(const QString &type)
{
    if (type == u"add" || type == u"+")
        return QStringLiteral("+");
    if (type == u"sub" || type == u"-")
        return QStringLiteral("\u2212");
    if (type == u"time" || type == u"x" || type == u"*")
        return QStringLiteral("\u00d7");
    if (type == u"div" || type == u"/")
        return QStringLiteral("\u00f7");
    return type;
}

// The operands as stored win over the numbers, since an operand that is no number would read 0.
QString factText(const FactStats &fact)
{
    const QString a = fact.num1Text.isEmpty() ? QString::number(fact.num1) : fact.num1Text;
    const QString b = fact.num2Text.isEmpty() ? QString::number(fact.num2) : fact.num2Text;
    return a + u' ' + operationSign(fact.type) + u' ' + b;
}

// The order of the tests matters: squares that stand for no fact leave first, then facts never
// asked, so the percentage below never divides by zero. Asked 3 and right 2 reads "Asked 3 times,
// right 2 of 3 (67%)".
QString factToolTip(const FactStats &fact)
{
    if (!fact.isFact)
        return fact.accessibleName();
    if (fact.asked == 0)
        return factText(fact) + QStringLiteral("\nNot asked yet");
    const int percent = qRound(100.0 * fact.right / fact.asked);
    QString tip = QStringLiteral("%1\nAsked %2 %3, right %4 of %2 (%5%)")
                      .arg(factText(fact))
                      .arg(fact.asked)
                      .arg(fact.asked == 1 ? QStringLiteral("time") : QStringLiteral("times"))
                      .arg(fact.right)
                      .arg(percent);
    // Answers recorded without their time leave the typical time unknown.
    if (fact.typicalSeconds > 0)
        tip += QStringLiteral("\nTypical time %1 s")
                   .arg(QLocale().toString(fact.typicalSeconds, 'f', 1));
    return tip;
}

QString gridLayoutText(const QString &type)
{
    if (type == u"sub")
        return QStringLiteral("Rows: the number taken away. Columns: the answer.");
    if (type == u"div")
        return QStringLiteral("Rows: the number divided by. Columns: the answer.");
    return QStringLiteral("Rows: the first number. Columns: the second.");
}

// Has no default case, so a compiler's switch warning can point out a Mastery value added later.
// Not asked falls through to the pale grey at the end.
QColor masteryColour(Mastery mastery)
{
    switch (mastery) {
    case Mastery::Known:
        return palette::grass;
    case Mastery::Mixed:
        return palette::sunshine;
    case Mastery::Missed:
        return palette::coral;
    case Mastery::NotAsked:
        break;
    }
    return QColor(0xEC, 0xEA, 0xF0);
}

FactGrid::FactGrid(const ProgressReport &report, int typeIndex, QWidget *parent)
    : QWidget(parent), m_report(report), m_typeIndex(typeIndex)
{
    // Installed once for the whole program, since the one factory serves every grid.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(factGridAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    const QString type = report.types.value(typeIndex);
    setObjectName(QStringLiteral("factGrid") + QString::number(typeIndex));
    setAccessibleName(operationTitle(type) + QStringLiteral(" facts"));
    setAccessibleDescription(gridLayoutText(type));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts to ask the widget for a height that suits its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

// Clamps the index to the grid. The same square again does nothing, and without focus the move is
// silent; focusInEvent announces it later.
void FactGrid::setCurrentCell(int index)
{
    index = qBound(0, index, Cells - 1);
    if (index == m_current)
        return;
    m_current = index;
    update();
    if (hasFocus())
        announceCurrent();
}

void FactGrid::announceCurrent()
{
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The child number must count squares as FactGridAccessible::child does, or a screen reader
    // would name the wrong one.
    focus.setChild(m_current);
    QAccessible::updateAccessibility(&focus);
    const int a = m_current / Side, b = m_current % Side;
    const QRect r = cellRect(a, b);
    QToolTip::showText(mapToGlobal(r.bottomRight()), factToolTip(fact(a, b)), this, r);
}

// Moves stop at the edges instead of wrapping: Right on row 7, column 12 (index 103) stays there,
// where a plain + 1 would land on row 8, column 0. Other keys go to the base class, so the parent
// can still get them.
void FactGrid::keyPressEvent(QKeyEvent *event)
{
    const int row = m_current / Side, column = m_current % Side;
    switch (event->key()) {
    case Qt::Key_Left:
        setCurrentCell(row * Side + qMax(0, column - 1));
        break;
    case Qt::Key_Right:
        setCurrentCell(row * Side + qMin(Side - 1, column + 1));
        break;
    case Qt::Key_Up:
        setCurrentCell(qMax(0, row - 1) * Side + column);
        break;
    case Qt::Key_Down:
        setCurrentCell(qMin(Side - 1, row + 1) * Side + column);
        break;
    case Qt::Key_Home:
        setCurrentCell(row * Side);
        break;
    case Qt::Key_End:
        setCurrentCell(row * Side + Side - 1);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void FactGrid::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    // The square has not changed, but it may have been set while the grid had no focus, and then
    // nothing was said.
    announceCurrent();
}

void FactGrid::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    QToolTip::hideText();
    update();
}

const FactStats &FactGrid::fact(int row, int column) const
{
    return m_report.fact(m_typeIndex, row, column);
}

QRect FactGrid::cellRect(int row, int column) const
{
    // The + 1 steps over the header row and column. Rounding outwards to whole pixels lets
    // neighbours overlap by a pixel.
    return Geometry(rect()).cell(row + 1, column + 1).toAlignedRect();
}

// The reverse of cellRect, or -1 on the headers and outside. In a widget 392 px square the unit is
// 28, so the point (230, 205) gives row 7 - 1 = 6, column 8 - 1 = 7, index 85. The square's far
// edge counts as inside it, which would give 13, so the upper bounds are tested too.
int FactGrid::cellIndexAt(QPoint pos) const
{
    const Geometry g(rect());
    if (!g.square.contains(pos) || g.unit <= 0)
        return -1;
    const int row = int((pos.y() - g.square.top()) / g.unit) - 1;
    const int column = int((pos.x() - g.square.left()) / g.unit) - 1;
    if (row < 0 || column < 0 || row >= Side || column >= Side)
        return -1;
    return row * Side + column;
}

// Works from its arguments alone, not from the widget's state, so it can draw onto another device
// as well. The painter is handed back as it came.
void FactGrid::paint(QPainter &painter, const QRectF &area, const ProgressReport &report,
                     int typeIndex)
{
    const Geometry g(area);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(gridFont(g.unit, true));
    painter.setPen(palette::plum);
    painter.drawText(g.cell(0, 0), Qt::AlignCenter, operationSign(report.types.value(typeIndex)));
    for (int n = 0; n < Side; ++n) {
        painter.drawText(g.cell(0, n + 1), Qt::AlignCenter, QString::number(n));
        painter.drawText(g.cell(n + 1, 0), Qt::AlignCenter, QString::number(n));
    }
    // The gaps, corners and outline grow with the square, with a floor of half a pixel so that
    // small grids keep them: at 28 px the inset is 1.7 and the outline 1.1.
    const qreal inset = qMax(0.5, g.unit * 0.06);
    const qreal radius = g.unit * 0.18;
    QPen outline(palette::plum);
    outline.setWidthF(qMax(0.5, g.unit * 0.04));
    for (int a = 0; a < Side; ++a) {
        for (int b = 0; b < Side; ++b) {
            const FactStats &f = report.fact(typeIndex, a, b);
            if (!f.isFact)
                continue; // left blank
            const QRectF r = g.cell(a + 1, b + 1).adjusted(inset, inset, -inset, -inset);
            painter.setPen(f.mastery == Mastery::NotAsked ? Qt::NoPen : outline);
            painter.setBrush(masteryColour(f.mastery));
            painter.drawRoundedRect(r, radius, radius);
            painter.setPen(f.mastery == Mastery::NotAsked ? palette::softGrey : palette::plum);
            painter.drawText(r, Qt::AlignCenter, QString(masteryLetter(f.mastery)));
        }
    }
    painter.restore();
}

int FactGrid::textPixelSize() const
{
    // The weight does not matter here, as the size follows from the unit alone.
    return gridFont(Geometry(QRectF(rect())).unit, false).pixelSize();
}

QSize FactGrid::sizeHint() const
{
    return QSize(28, 28) * (Side + 1);
}

QSize FactGrid::minimumSizeHint() const
{
    return QSize(MinimumSide, MinimumSide);
}

bool FactGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const int index = cellIndexAt(help->pos());
        // cellIndexAt gives -1 for the headers as well as for the margins, so the square tells
        // them apart.
        if (index < 0 && Geometry(rect()).square.contains(help->pos())) {
            // On the headers: how the grid is laid out.
            QToolTip::showText(help->globalPos(), gridLayoutText(m_report.types.value(m_typeIndex)),
                               this);
            return true;
        }
        if (index < 0) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const int a = index / Side, b = index % Side;
        // With the cell's rectangle given, the tip goes away when the mouse leaves that square.
        QToolTip::showText(help->globalPos(), factToolTip(fact(a, b)), this, cellRect(a, b));
        return true;
    }
    return QWidget::event(event);
}

void FactGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect(), m_report, m_typeIndex);
    // Drawn after the grid, so that the squares do not cover it. Antialiasing is set again because
    // paint() has restored the painter.
    if (hasFocus()) {
        QPen ring(palette::grape);
        ring.setWidth(3);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawRoundedRect(
            QRectF(cellRect(m_current / Side, m_current % Side)).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// Takes letters, names and colours from the functions the grid uses, so the two cannot drift
// apart. The layout gives the labels to this widget, which deletes them.
MasteryLegend::MasteryLegend(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("legend"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    for (Mastery m : {Mastery::Known, Mastery::Mixed, Mastery::Missed, Mastery::NotAsked}) {
        auto *swatch = new QLabel(QString(masteryLetter(m)));
        swatch->setAlignment(Qt::AlignCenter);
        swatch->setFixedSize(26, 26);
        swatch->setStyleSheet(
            QStringLiteral("background: %1; color: %2; border: %3; border-radius: 5px;"
                           " font-weight: bold; font-size: 14px;")
                .arg(masteryColour(m).name(),
                     (m == Mastery::NotAsked ? palette::softGrey : palette::plum).name(),
                     m == Mastery::NotAsked ? QStringLiteral("none")
                                            : QStringLiteral("1px solid ") + palette::plum.name()));
        auto *name = new QLabel(masteryName(m));
        // Otherwise a screen reader would have only the letter to read for the swatch.
        swatch->setAccessibleName(masteryName(m));
        row->addWidget(swatch);
        row->addWidget(name);
        row->addSpacing(4);
    }
    // Takes up the spare width, keeping the entries together at the start of the row.
    row->addStretch();
}

} // namespace nivra
