#pragma once

#include "librarydeletion.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace nivra {

class LibraryEditor;

// The library deletion window, opened from the editor and closed by Cancel or with the
// editor. The rules are LibraryDeletion's; this window shows them and wires its controls.
class frmDelete : public QDialog
{
    Q_OBJECT

public:
    frmDelete(LibraryEditor &editor, QWidget *parent);

    void load();
    LibraryDeletion &logic() { return *m_logic; }

    QListWidget *List2;
    QLineEdit *TestNum2;
    QLabel *Label1;
    QPushButton *cmdDelete, *cmdCancel;
    QWidget *FXImage1, *FXImage2;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();

    LibraryDeletion *m_logic;
};

} // namespace nivra
