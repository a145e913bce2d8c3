#pragma once

#include "printpreview.h"
#include "progressreport.h"

#include <QDate>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace nivra {

class FactGrid;

// The parents' window: per operation which facts the child knows and which it keeps missing,
// whether it is getting better (facts known now and four weeks ago, the score, the answers and
// the facts known per day), and the facts to practise now, which "Practise these" turns into the
// next test. It prints the same report and deletes itself when closed.
class frmProgress : public QWidget
{
    Q_OBJECT

public:
    using PreviewProvider = std::function<PreviewWindow &()>;

    frmProgress(ProgressReport report, const QString &learnerName, QDate today,
                PreviewProvider preview, QWidget *parent = nullptr);

    const ProgressReport &report() const { return m_report; }
    // The history changed (an answer, a give-up): the window shows the report read anew.
    void setReport(ProgressReport report);
    // Shown at a size that fits the screen it opens on.
    void showOnScreen();

    // Print: the report on the preview's surface, then the preview.
    void print();

    std::array<FactGrid *, 4> grids{};
    // Facts known now and four weeks ago, days practised this month.
    QLabel *lblHeadline = nullptr;
    // The charts' views (or, where the charts module is missing, a label that says so).
    QWidget *chtScore = nullptr;
    QWidget *chtKnown = nullptr;
    QLabel *lblKnownHeading = nullptr;
    QLabel *lblNoDays = nullptr;
    // How to read a square: what its row and its column are.
    QLabel *lblExplain = nullptr;
    // Facts asked beyond the grids (operands or answers past 12, other problem types), when there
    // are any.
    QLabel *lblOtherFacts = nullptr;
    // Why the history could not be read, when it could not.
    QLabel *lblError = nullptr;
    QListWidget *lstPractise = nullptr;
    QPushButton *cmdPractise = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdClose = nullptr;

Q_SIGNALS:
    // "Practise these": the main window makes the problems of the facts listed its test; this
    // window closes right after.
    void practiseRequested(const QList<qint64> &problems);
    // The window was closed (Close, "Practise these" or its frame); it deletes itself next.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void practise();
    void showReport();

    ProgressReport m_report;
    QString m_learnerName;
    QDate m_today;
    PreviewProvider m_preview;
};

} // namespace nivra
