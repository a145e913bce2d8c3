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

// The facts 0-12 by 0-12 of one operation, one square each, coloured by mastery with its letter
// beside the colour; rows are the first number, columns the second. Each square tells its
// numbers when the pointer rests on it and is a cell of its own to assistive technology.
class FactGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Side = 13;

    FactGrid(const ProgressReport &report, int typeIndex, QWidget *parent = nullptr);
    // The smallest side at which the letters stay readable.
    static constexpr int MinimumSide = 18 * (Side + 1);

    const FactStats &fact(int num1, int num2) const;
    // The square of a fact in widget coordinates, and the fact under a point (-1 when none).
    QRect cellRect(int num1, int num2) const;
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
