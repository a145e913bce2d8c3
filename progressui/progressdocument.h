#pragma once

#include "progressreport.h"

#include <QDate>
#include <QString>

namespace nivra {

class PrintSurface;

// The progress report on one page: the four grids of facts, the score per day and the facts
// missed most, under the learner's name.
void composeProgressDocument(PrintSurface &surface, const ProgressReport &report,
                             const QString &learnerName, QDate today);

// The preview's title label for the report.
QString progressDocumentTitle(const QString &learnerName);

// "7 × 8: right 1 of 4", the line of a fact in the list of those missed most.
QString mostMissedLine(const FactStats &fact);

} // namespace nivra
