/*
 * Builds a small fixed-size, non-modal window that lists libraries, echoes the chosen one and
 * offers to delete it. It decides nothing itself: clicks and keys go to a LibraryDeletion object,
 * whose changed() signal brings the new state back through showState(). The constructor creates
 * the controls and makes the connections, so load() comes after it and fills the window by way of
 * that signal. Closing also starts in the logic when Cancel is pressed, and it destroys the
 * window.
 */
#include "frmdelete.h"

#include "choices.h"
#include "designsurface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSvgWidget>

namespace nivra {

namespace {

// The window's layout in pixels (twips / 15): the list on the left, the choice, the
// instruction and the buttons on the right.
const QSize kSize(420, 260);
// The columns share 12 pixel margins: the list ends at 12 + 180 = 192, the right column starts at
// 204 and ends at 408, which leaves 12 of the 420. Changing one width means moving its neighbours.
const QRect kList(12, 12, 180, 236);
const QRect kLabel(204, 12, 204, 52);
const QRect kChosen(204, 72, 204, 32);
const QRect kPicture1(212, 112, 84, 84);
const QRect kPicture2(316, 112, 84, 84);
const QRect kDelete(204, 212, 96, 36);
const QRect kCancel(312, 212, 96, 36);

} // namespace

frmDelete::frmDelete(LibraryEditor &editor, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmDelete"));
    setWindowTitle(QStringLiteral("Delete Library And All Contents"));
    setModal(false);
    // Any close destroys the window, and with it m_logic and the controls, which are its children.
    // A pointer kept elsewhere must notice that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    m_logic = new LibraryDeletion(editor, this);

    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->setAccessibleName(QStringLiteral("Libraries"));
    List2->setGeometry(kList);
    List2->setStyleSheet(QStringLiteral(
        "QListWidget { background: #FFF8E7; color: #2B2140; border: 3px solid #7EC8F2;"
        " border-radius: 8px; font-weight: bold; font-size: 15px; }"
        "QListWidget:focus { border-color: #FFC93C; }"
        "QListWidget::item:selected { background: #FFC93C; color: #2B2140; }"));
    List2->installEventFilter(this);
    onEntryChosen(List2, this, [this](int row) { m_logic->choose(row); });

    Label1 = new QLabel(QStringLiteral("Double Click On Library You Wish To Delete"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(kLabel);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setStyleSheet(QStringLiteral("color: #FF0000; background: #000000;"));

    TestNum2 = new QLineEdit(this);
    TestNum2->setObjectName(QStringLiteral("TestNum2"));
    TestNum2->setAccessibleName(QStringLiteral("Chosen library"));
    TestNum2->setReadOnly(true);
    TestNum2->setAlignment(Qt::AlignCenter);
    TestNum2->setGeometry(kChosen);
    TestNum2->setStyleSheet(QStringLiteral(
        "QLineEdit { background: #FFF8E7; color: #2B2140; font-weight: bold; font-size: 15px;"
        " border: 3px solid #7EC8F2; border-radius: 8px; }"
        "QLineEdit:focus { border-color: #FFC93C; }"));

    auto picture = [this](QWidget *&field, const char *name, const char *file, QRect rect) {
        field = new QSvgWidget(QStringLiteral(":/editor/") + QLatin1String(file), this);
        field->setObjectName(QLatin1String(name));
        field->setGeometry(rect);
        // The pictures are decoration, so mouse events pass through them to the window.
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
    };
    picture(FXImage1, "FXImage1", "editor-books.svg", kPicture1);
    picture(FXImage2, "FXImage2", "editor-card.svg", kPicture2);

    auto button = [this](QPushButton *&field, const char *name, const char *caption, QRect rect) {
        field = new QPushButton(QLatin1String(caption), this);
        field->setObjectName(QLatin1String(name));
        field->setAccessibleName(QString(field->text()).remove(u'&'));
        field->setGeometry(rect);
        field->setStyleSheet(islandButtonStyle() +
                             QStringLiteral("QPushButton { font-size: 14px; }"
                                            "QPushButton:disabled { background: #3A3350;"
                                            " color: #9A93A8; border-color: #9A93A8; }"));
        // In a QDialog, push buttons are auto-default unless told otherwise, and Enter pressed
        // elsewhere in the window could then click Delete.
        field->setAutoDefault(false);
    };
    button(cmdDelete, "cmdDelete", "&Delete", kDelete);
    button(cmdCancel, "cmdCancel", "&Cancel", kCancel);
    connect(cmdDelete, &QPushButton::clicked, m_logic, &LibraryDeletion::deleteChosen);
    connect(cmdCancel, &QPushButton::clicked, m_logic, &LibraryDeletion::cancel);
    connect(m_logic, &LibraryDeletion::closeRequested, this, &QDialog::close);
    connect(m_logic, &LibraryDeletion::changed, this, &frmDelete::showState);
    // Override cursors form a stack for the whole application, so each busy(true) needs its
    // busy(false), or the wait cursor stays.
    connect(m_logic, &LibraryDeletion::busy, this, [](bool working) {
        if (working)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

void frmDelete::load()
{
    m_logic->load();
}

void frmDelete::showState()
{
    // The size test comes first, so at(i) stays in range. With A, B shown and A, C stored, the
    // sizes match but row 1 differs, and the list is refilled. An unchanged list is left alone and
    // keeps its current row and scroll position.
    if (List2->count() != m_logic->libraries().size() || [this] {
            for (int i = 0; i < List2->count(); ++i) {
                if (List2->item(i)->text() != m_logic->libraries().at(i))
                    return true;
            }
            return false;
        }()) {
        // Clearing and refilling move the current row; blocked signals keep that from passing for
        // a user's choice.
        const QSignalBlocker quiet(List2);
        List2->clear();
        List2->addItems(m_logic->libraries());
    }
    TestNum2->setText(m_logic->TestNum2());
    cmdDelete->setEnabled(m_logic->deleteEnabled());
}

bool frmDelete::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Space on an entry chooses it, as a click does.
    if (watched == List2 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            // The row is -1 when no entry is current, and choose() receives it as it is. Returning
            // true ends the key press here, so neither the list nor the dialog acts on it again.
            m_logic->choose(List2->currentRow());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace nivra
