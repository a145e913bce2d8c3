#pragma once

#include "learnerroster.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace nivra {

class Dialogs;
struct AppFolders;
struct StartOptions;

// The database new learners of these folders are made from: the shipped one beside an
// installed program, else the data folder's own math.mdb (left behind are its profile,
// outcomes and history).
QString newLearnerTemplate(const AppFolders &folders);

// The roster of the folders' learners.
LearnerRoster learnerRoster(const AppFolders &folders);

// The math.mdb a reading command (--print, --progress-csv) reads: --learner's, else the
// data folder's; "" with *error when no learner has that name.
QString readingLearnerDatabase(const StartOptions &options, QString *error);

// --list-learners: one name a line on stdout.
int listLearners(const StartOptions &options);

// Shows the learner picker over the whole screen until a learner is chosen (or made), or the
// picker is left; then hides it. shown is handed the picker once it is on the screen.
std::optional<Learner> runLearnerPicker(LearnerRoster &roster, Dialogs &dialogs,
                                        const QString &characterDir,
                                        const std::function<void(QWidget *)> &shown = {});

} // namespace nivra
