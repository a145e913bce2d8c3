/*
 * Builds the descriptions of queries and tells which table each one reads; it runs nothing itself.
 * A factory picks the form and fills in only the values that form needs, the rest keeping their
 * defaults. The values form a list without names, so their order is an agreement with the code
 * that binds them.
 */
#include "querycatalogue.h"

namespace nivra {

Query Query::allProblemsShuffled(Columns order)
{
    Query q(Form::AllProblemsShuffled);
    // The only form that sets the column order; the others stay at Selection.
    q.m_columns = order;
    return q;
}

Query Query::libraryShuffled(const QString &library)
{
    Query q(Form::LibraryShuffled);
    q.m_values = {library};
    return q;
}

Query Query::librarySample(int count, const QString &library)
{
    Query q(Form::LibrarySample);
    // The count travels as a number beside the text values, not among them, and is kept as given.
    q.m_count = count;
    q.m_values = {library};
    return q;
}

Query Query::allSample(int count)
{
    Query q(Form::AllSample);
    q.m_count = count;
    return q;
}

Query Query::timesTableSample(int count, const QString &numeral, const QString &code,
                              const QString &coreLibrary)
{
    Query q(Form::TimesTableSample);
    q.m_count = count;
    // Numeral, code, core library: a changed order here would bind the wrong values without any
    // error.
    q.m_values = {numeral, code, coreLibrary};
    return q;
}

Query Query::missedInLibrary(const QString &library)
{
    Query q(Form::MissedInLibrary);
    q.m_values = {library};
    return q;
}

Query Query::libraryLookup(const QString &library)
{
    Query q(Form::LibraryLookup);
    q.m_values = {library};
    return q;
}

Query Query::libraryProblems(const QString &library)
{
    Query q(Form::LibraryProblems);
    q.m_values = {library};
    return q;
}

// The ids become decimal text, one value each, and the count is their number: 7 and 12 give "7",
// "12" and a count of 2. Duplicates are kept, and an empty list gives no values and a count of 0.
Query Query::mostMissed(const QList<qint64> &problems)
{
    Query q(Form::MostMissed);
    for (qint64 id : problems)
        q.m_values << QString::number(id);
    q.m_count = int(problems.size());
    return q;
}

QString Query::name() const
{
    // Without a default case, a compiler that checks switches can point out a form added without a
    // name.
    switch (m_form) {
    case Form::ProfileSource:
        return QStringLiteral("ProfileSource");
    case Form::StartupSet:
        return QStringLiteral("StartupSet");
    case Form::WholeProblemTable:
        return QStringLiteral("WholeProblemTable");
    case Form::AllProblemsShuffled:
        return QStringLiteral("AllProblemsShuffled");
    case Form::LibraryShuffled:
        return QStringLiteral("LibraryShuffled");
    case Form::LibrarySample:
        return QStringLiteral("LibrarySample");
    case Form::AllSample:
        return QStringLiteral("AllSample");
    case Form::TimesTableSample:
        return QStringLiteral("TimesTableSample");
    case Form::MissedInLibrary:
        return QStringLiteral("MissedInLibrary");
    case Form::MissedAll:
        return QStringLiteral("MissedAll");
    case Form::LibraryList:
        return QStringLiteral("LibraryList");
    case Form::LibraryLookup:
        return QStringLiteral("LibraryLookup");
    case Form::LibraryProblems:
        return QStringLiteral("LibraryProblems");
    case Form::MostMissed:
        return QStringLiteral("MostMissed");
    }
    return {};
}

QString Query::table() const
{
    // A new form falls to Table2 unless it is listed here, and stores would go there too.
    switch (m_form) {
    case Form::ProfileSource:
        return QStringLiteral("Table1");
    case Form::LibraryList:
    case Form::LibraryLookup:
        return QStringLiteral("Table3");
    default:
        return QStringLiteral("Table2");
    }
}

} // namespace nivra
