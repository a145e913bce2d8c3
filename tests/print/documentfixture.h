#pragma once

#include "database.h"
#include "datasource.h"
#include "printdocument.h"
#include "random.h"
#include "testsupport.h"
#include "tutorstate.h"

#include <QStringList>

#include <memory>

namespace nivra::test {

// A TestSet in a copy of the shipped database, in the order given. Problems are written
// "type num1 num2 answer [elephant]", "-" for an empty value, separated by ";".
struct DocumentFixture
{
    TempAppDir app;
    Random random{5};
    std::unique_ptr<Database> db;
    std::unique_ptr<DataSource> data1, data2;
    std::unique_ptr<TutorState> state;

    QString setUp(const QString &problems, const QString &name = QStringLiteral("Sam"));
};

// A document's pages as lines: the header first, then each body line from the top, "" for
// an empty line. Lines compare as printed, blanks inside them included.
QList<QStringList> documentLines(const PrintDocument &document);

} // namespace nivra::test
