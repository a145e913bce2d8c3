#pragma once

#include <QString>
#include <QStringList>

namespace nivra {

// Every query the program issues, as a named form with the values it needs. The values are
// always passed to the database as bound parameters.
class Query
{
public:
    enum class Form
    {
        ProfileSource,
        StartupSet,
        WholeProblemTable,
        AllProblemsShuffled,
        LibraryShuffled,
        LibrarySample,
        AllSample,
        TimesTableSample,
        MissedInLibrary,
        MissedAll,
        LibraryList,
        LibraryLookup,
        LibraryProblems,
        MostMissed,
    };

    // The three column orders of the shuffled whole set.
    enum class Columns
    {
        Selection,
        RestoreA,
        RestoreB
    };

    // The most problems a sample draws: a larger count is the whole library, whatever it holds.
    static constexpr int LargestCount = 1 << 30;

    static Query profileSource() { return Query(Form::ProfileSource); }
    static Query startupSet() { return Query(Form::StartupSet); }
    static Query wholeProblemTable() { return Query(Form::WholeProblemTable); }
    static Query allProblemsShuffled(Columns order = Columns::Selection);
    static Query libraryShuffled(const QString &library);
    static Query librarySample(int count, const QString &library);
    static Query allSample(int count);
    static Query timesTableSample(int count, const QString &numeral, const QString &code,
                                  const QString &coreLibrary);
    static Query missedInLibrary(const QString &library);
    static Query missedAll() { return Query(Form::MissedAll); }
    static Query libraryList() { return Query(Form::LibraryList); }
    static Query libraryLookup(const QString &library);
    static Query libraryProblems(const QString &library);
    // The practice the progress report chose: the problems given (Table2.id), shuffled; one
    // deleted since is left out.
    static Query mostMissed(const QList<qint64> &problems);

    Form form() const { return m_form; }
    QString name() const;
    // The table whose rows the form returns; stores go back to it.
    QString table() const;
    int count() const { return m_count; }
    Columns columns() const { return m_columns; }
    const QStringList &values() const { return m_values; }

private:
    explicit Query(Form form) : m_form(form) {}

    Form m_form;
    Columns m_columns = Columns::Selection;
    int m_count = 0;
    QStringList m_values;
};

} // namespace nivra
