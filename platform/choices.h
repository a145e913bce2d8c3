#pragma once

#include <functional>

class QAbstractItemView;
class QButtonGroup;
class QObject;

namespace nivra {

// Calls choose(id) for each option of the group that is chosen, whatever chose it: a click
// (also on the option already on), a key, or an assistive tool switching it on. A click that
// switches an option on chooses it once. The program's own switching of an option chooses
// it too, unless the group's signals are blocked meanwhile.
void onOptionChosen(QButtonGroup *group, QObject *context, std::function<void(int)> choose);

// Calls choose(row) for each entry of the list that is chosen, whatever chose it: a click
// (also on the entry already current), the arrow keys, or an assistive tool selecting an
// entry or making it current; a selected entry becomes the current one. A click that makes an
// entry current chooses it once. The program's own setting of the current entry chooses it
// too, unless the list's or its selection model's signals are blocked meanwhile. Wired once
// the list has its model (a new model brings a new selection model).
void onEntryChosen(QAbstractItemView *list, QObject *context, std::function<void(int)> choose);

} // namespace nivra
