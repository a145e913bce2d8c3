#pragma once

#include "progressreport.h"

#include <QDate>
#include <QString>

namespace nivra {

class PrintSurface;

// The progress report on one page for a name of any length: the figures that say whether the
// learner gets better, the four grids of facts, the answers and the facts known per day and the
// facts to practise now, under the learner's name.
void composeProgressDocument(PrintSurface &surface, const ProgressReport &report,
                             const QString &learnerName, QDate today);

// The preview's title label for the report; a name longer than 24 characters is cut short.
QString progressDocumentTitle(const QString &learnerName);

// "7 × 8: right 1 of 4, due today", the line of a fact in the list of those to practise.
QString practiseLine(const FactStats &fact, QDate today);

// "Facts known now: 57 (four weeks ago: 31). Days practised this month: 12."
QString headlineText(const ProgressReport &report);

} // namespace nivra
