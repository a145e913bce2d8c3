#include "choices.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QEvent>
#include <QItemSelectionModel>

#include <memory>
#include <utility>

namespace nivra {

namespace {

// Notes the current row as a press on the list begins, before the press changes it: the
// click that follows chose a new entry already when its row differs.
class PressWatch : public QObject
{
public:
    PressWatch(QAbstractItemView *list) : QObject(list), m_list(list)
    {
        list->viewport()->installEventFilter(this);
    }
    int rowAtPress = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            rowAtPress = m_list->currentIndex().row();
        return false;
    }

private:
    QAbstractItemView *m_list;
};

} // namespace

void onOptionChosen(QButtonGroup *group, QObject *context, std::function<void(int)> choose)
{
    // Whether an option was switched on since the last press began: the click ending that
    // press is then the same choice.
    auto switchedOn = std::make_shared<bool>(false);
    QObject::connect(group, &QButtonGroup::idPressed, context,
                     [switchedOn](int) { *switchedOn = false; });
    QObject::connect(group, &QButtonGroup::idToggled, context,
                     [switchedOn, choose](int id, bool on) {
                         if (!on)
                             return;
                         *switchedOn = true;
                         choose(id);
                     });
    QObject::connect(group, &QButtonGroup::idClicked, context, [switchedOn, choose](int id) {
        if (!std::exchange(*switchedOn, false))
            choose(id);
    });
}

void onEntryChosen(QAbstractItemView *list, QObject *context, std::function<void(int)> choose)
{
    auto *watch = new PressWatch(list);
    QItemSelectionModel *selection = list->selectionModel();
    QObject::connect(selection, &QItemSelectionModel::currentRowChanged, context,
                     [list, choose](const QModelIndex &current) {
                         if (current.isValid() && !list->signalsBlocked())
                             choose(current.row());
                     });
    // Selecting an entry without making it current (as a screen reader does) makes it current.
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, context, [list] {
        const QModelIndexList rows = list->selectionModel()->selectedIndexes();
        if (rows.size() == 1 && rows.first().row() != list->currentIndex().row() &&
            !list->signalsBlocked())
            list->selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    });
    QObject::connect(list, &QAbstractItemView::clicked, context,
                     [watch, choose](const QModelIndex &index) {
                         if (index.row() == watch->rowAtPress)
                             choose(index.row());
                     });
}

} // namespace nivra
