#pragma once

#include "progressreport.h"

#include <QColor>
#include <QWidget>

namespace nivra {

// The sign of a problem type on the parents' pages ("time": "×"); other codes as stored.
QString operationSign(const QString &type);
// "7 × 8", with the operands as stored
QString factText(const FactStats &fact);
// What the pointer resting on a fact tells: times asked, share right, typical time.
QString factToolTip(const FactStats &fact);
QColor masteryColour(Mastery mastery);
// How an operation's grid is laid out, in a line: what its rows and its columns are.
QString gridLayoutText(const QString &type);

// The facts of one operation, 13 by 13, one square each, coloured by mastery with its letter
// beside the colour; laid out as the ProgressReport says (for + and x rows are the first
// number, for - and / the number taken away or divided by). Each square tells its fact when the
// pointer rests on it and is a cell of its own to assistive technology; the headers tell the
// layout.
class FactGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Side = 13;

    FactGrid(const ProgressReport &report, int typeIndex, QWidget *parent = nullptr);
    // The smallest side at which the letters stay readable: squares of 18 px, which hold the
    // numbers and letters at a parent's 13 px.
    static constexpr int MinimumSide = 18 * (Side + 1);
    // The pixel size of the numbers and letters as the grid is drawn now.
    int textPixelSize() const;

    const FactStats &fact(int row, int column) const;
    // The square at row and column in widget coordinates, and the square under a point (-1 when
    // none).
    QRect cellRect(int row, int column) const;
    int cellIndexAt(QPoint pos) const;
    // The square the keyboard stands on (row-major index, 0 until moved); the arrow keys, Home
    // and End move it, and assistive technology follows it.
    int currentCell() const { return m_current; }
    void setCurrentCell(int index);

    // Draws the grid into area (headers included): the window and the printed page share it.
    static void paint(QPainter &painter, const QRectF &area, const ProgressReport &report,
                      int typeIndex);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void announceCurrent();

    const ProgressReport &m_report;
    int m_typeIndex;
    int m_current = 0;
};

// The four colours with their letters and names, in one row.
class MasteryLegend : public QWidget
{
    Q_OBJECT

public:
    explicit MasteryLegend(QWidget *parent = nullptr);
};

} // namespace nivra
