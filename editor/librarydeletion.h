#pragma once

#include "datasource.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace nivra {

class LibraryEditor;

// The deletion window's rules: its list of libraries, the chosen one, the protected core
// libraries, the warning and the deletion of a library with all of its problems, as one
// change of the database. Works through the editor's record sets; frmDelete only wires.
class LibraryDeletion : public QObject
{
    Q_OBJECT

public:
    explicit LibraryDeletion(LibraryEditor &editor, QObject *parent = nullptr);

    void load();
    const QStringList &libraries() const { return m_libraries; }
    QString TestNum2() const { return m_testNum2; }
    bool deleteEnabled() const { return m_deleteEnabled; }

    // A click on an entry of the list chooses that library.
    void choose(int row);
    void deleteChosen();
    void cancel() { Q_EMIT closeRequested(); }

    // A core library's name, in any letter case and with blanks around it.
    static bool isCoreLibrary(const QString &name);

    DataSource &Data1() { return m_data1; }

Q_SIGNALS:
    void changed();
    void closeRequested();
    // A deletion is working (true) or done (false): the window shows the busy cursor between.
    void busy(bool working);

private:
    // "" when the library and its problems are gone; else why nothing was deleted.
    QString removeLibrary(const QString &library);
    void rereadAll();

    LibraryEditor &m_editor;
    DataSource m_data1;
    QStringList m_libraries;
    QString m_testNum2;
    bool m_deleteEnabled = false;
};

} // namespace nivra
