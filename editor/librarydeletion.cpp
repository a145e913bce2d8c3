/*
 * Deletes a library with its problems and keeps the list the person picks from. A chosen row arms
 * the delete; deleteChosen() refuses or asks, removeLibrary() then does the work in one
 * transaction, and rereadAll() brings the editor and this list back in line with the database. The
 * list has a record set of its own, while the deletion runs on the editor's sets and leaves them
 * narrowed, so the rereading must follow whether the deletion succeeded or not.
 */
#include "librarydeletion.h"

#include "database.h"
#include "dialogs.h"
#include "libraryeditor.h"
#include "problemsource.h"
#include "transaction.h"
#include "tutorstate.h"

#include <QSignalBlocker>

namespace nivra {

LibraryDeletion::LibraryDeletion(LibraryEditor &editor, QObject *parent)
    : QObject(parent), m_editor(editor), m_data1(editor.Data3().database())
{
}

void LibraryDeletion::load()
{
    if (!m_data1.requery(Query::libraryList()))
        m_editor.tell(m_data1.lastError());
    // The order of this list is the order of the rows, since choose() takes a row as an index into
    // it. The chosen name and the armed flag are left as they are.
    m_libraries.clear();
    while (!m_data1.atEnd()) {
        m_libraries << m_data1.value(QStringLiteral("Chapter"));
        m_data1.moveNext();
    }
    // The walk above leaves the set past its last row, so it is put back on the first.
    m_data1.moveFirst();
    Q_EMIT changed();
}

bool LibraryDeletion::isCoreLibrary(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const char *core : {"Addition", "Subtraction", "Multiplication", "Division"}) {
        if (Database::sameText(trimmed, QLatin1String(core)))
            return true;
    }
    return false;
}

void LibraryDeletion::choose(int row)
{
    // A row outside the list, such as -1 for no entry, keeps the earlier choice.
    if (row < 0 || row >= m_libraries.size())
        return;
    m_testNum2 = m_libraries.at(row);
    m_deleteEnabled = true;
    Q_EMIT changed();
}

void LibraryDeletion::deleteChosen()
{
    if (!m_deleteEnabled)
        return;
    // Disarmed before a box opens, so a second call meanwhile returns at once. After a refusal or
    // a No, the person has to choose a row again.
    m_deleteEnabled = false;
    Q_EMIT changed();
    // A copy, so a later choose() cannot change which library this run deletes.
    const QString library = m_testNum2;
    Dialogs &dialogs = m_editor.dialogs();
    QWidget *parent = m_editor.dialogParent();
    if (isCoreLibrary(library)) {
        dialogs.messageBox(parent,
                           QStringLiteral("Sorry, ") + library +
                               QStringLiteral(" is a core library, and can not be deleted ") +
                               m_editor.main().txtName.text(),
                           QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                           Dialogs::Icon::Question);
        return;
    }
    if (library.isEmpty() || library == u"0")
        return;
    if (m_editor.editing()) {
        // Reading the problems again would throw away what the editor holds unsaved.
        dialogs.messageBox(parent,
                           QStringLiteral("Please save or cancel the problem in the editor "
                                          "first, then delete the library."),
                           QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                           Dialogs::Icon::Information);
        return;
    }
    const Dialogs::Answer answer = dialogs.messageBox(
        parent,
        QStringLiteral("WARNING - You are about to delete a Library  ") + library +
            QStringLiteral("  and all the problems contained in it.  Are you sure this is what "
                           "you would like to do??"),
        QStringLiteral("Nivra Math"), Dialogs::Buttons::YesNoDefaultNo, Dialogs::Icon::Critical);
    if (answer != Dialogs::Answer::Yes)
        return;

    Q_EMIT busy(true);
    const QString failure = removeLibrary(library);
    rereadAll();
    Q_EMIT busy(false);
    if (!failure.isEmpty()) {
        dialogs.messageBox(parent,
                           QStringLiteral("The library ") + library +
                               QStringLiteral(" could not be deleted, so it is still there with "
                                              "all of its problems. ") +
                               failure,
                           QStringLiteral("Nivra Math"), Dialogs::Buttons::Ok,
                           Dialogs::Icon::Warning);
        return;
    }
    m_testNum2.clear();
    Q_EMIT changed();
}

QString LibraryDeletion::removeLibrary(const QString &library)
{
    ProblemSource &editSet = m_editor.Data1();
    DataSource &librarySet = m_editor.Data3();
    Transaction transaction(editSet.database(), QStringLiteral("library_deletion"));
    if (!transaction.isOpen())
        return editSet.database().lastError();
    // The editor's boxes follow once, at the end, not at every deleted problem.
    const QSignalBlocker quiet(editSet);
    // Each step returns its error text from here, so all failures meet in the one rollback below.
    // An empty string means both deletions went through.
    const QString failure = [&]() -> QString {
        if (!librarySet.requery(Query::libraryLookup(library)))
            return librarySet.lastError();
        // This must come before deleteAll(), which empties whatever the set holds at that moment.
        if (!editSet.requery(Query::libraryProblems(library)))
            return editSet.lastError();
        // The row of that very spelling when there is one; a library removed meanwhile has
        // none, and its problems still go.
        while (!librarySet.atEnd() && librarySet.value(QStringLiteral("Chapter")) != library)
            librarySet.moveNext();
        if (librarySet.atEnd())
            librarySet.moveFirst();
        if (!librarySet.atEnd() && !librarySet.deleteCurrent())
            return librarySet.lastError();
        return editSet.deleteAll() ? QString() : editSet.lastError();
    }();
    if (failure.isEmpty() && transaction.commit())
        return {};
    // With no failure recorded it was the commit that failed, so the reason is the database's. It
    // is read before the rollback, which could replace it.
    const QString why = failure.isEmpty() ? editSet.database().lastError() : failure;
    if (transaction.isOpen())
        transaction.rollBack();
    editSet.markStale();
    return why;
}

void LibraryDeletion::rereadAll()
{
    // Order matters: the second set copies the query of the first, and librariesReread() walks the
    // third, so each is read before the step that uses it.
    ProblemSource &editSet = m_editor.Data1();
    if (!editSet.requery(Query::wholeProblemTable()) || !m_editor.Data2().requeryLike(editSet))
        m_editor.tell(editSet.lastError());
    if (!m_editor.Data3().requery(Query::libraryList()))
        m_editor.tell(m_editor.Data3().lastError());
    // The editor's lists and boxes follow what is now stored.
    m_editor.librariesReread();
    load();
}

} // namespace nivra
