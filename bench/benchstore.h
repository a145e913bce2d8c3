#pragma once

#include "database.h"
#include "datasource.h"
#include "querycatalogue.h"
#include "random.h"
#include "testsupport.h"
#include "tutorstate.h"

#include <memory>

namespace nivra::bench {

// What the tutor's benchmarks stand on: a copy of the shipped database, changed by grow, with
// the main window's two data sources (the profile and the test set) and the shared state.
struct BenchStore
{
    test::TempAppDir app;
    Random random;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataSource> data1, data2;
    std::unique_ptr<TutorState> state;

    BenchStore(quint32 seed, const QString &grow, const Query &testSet) : random(seed)
    {
        random.fixSeed(seed);
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (!db)
            qFatal("%s", qPrintable(error));
        if (!db->exec(grow))
            qFatal("%s", qPrintable(db->lastError()));
        data1 = std::make_unique<DataSource>(*db);
        data2 = std::make_unique<DataSource>(*db);
        if (!data1->requery(Query::profileSource()) || !data2->requery(testSet))
            qFatal("%s", qPrintable(data2->lastError()));
        state = std::make_unique<TutorState>(*data1, *data2);
    }
};

} // namespace nivra::bench
