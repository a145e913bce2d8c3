#pragma once

#include "printdocument.h"

#include <QStringList>

namespace nivra::test {

// The text of each page as pdftotext reads it back, blank lines dropped; empty on failure.
QList<QStringList> pdfPageTexts(const QString &pdfPath);
// The same for a document: each page's lines, top to bottom, read the same way.
QList<QStringList> documentPageTexts(const PrintDocument &document);

} // namespace nivra::test
