#include "qtdialogs.h"

#include "palette.h"

#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include <utility>

namespace nivra {

namespace {

// The program's boxes in the island's colours and in type a child reads easily. They stay
// Qt's own dialogs, so screen readers and the keyboard (Tab, Enter, Esc, mnemonics) work as
// in any other program.
QString boxStyle()
{
    using namespace palette;
    return QStringLiteral(
               "QDialog { background: %1; border: 4px solid %2; }"
               "QLabel { color: %3; font-size: %4px; font-weight: bold; }"
               "QLineEdit { background: #FFFFFF; color: %3; font-size: %5px; font-weight: bold;"
               " border: 3px solid %2; border-radius: 10px; padding: 6px 10px;"
               " min-height: %6px; min-width: 380px; }"
               "QLineEdit:focus { border-color: %7; }"
               "QPushButton { background: %8; color: %3; border: 2px solid %3;"
               " border-radius: 12px; font-size: %9px; font-weight: bold;"
               " padding: 8px 22px; min-width: 90px; }"
               "QPushButton:hover { background: #FFFFFF; border-color: %7; }"
               "QPushButton:pressed { background: %10; }"
               "QPushButton:focus { border: 3px solid %7; }"
               "QPushButton:default { border-width: 3px; }")
        .arg(cream.name(), sky.name(), plum.name())
        .arg(QtDialogs::kBoxTextPx)
        .arg(QtDialogs::kBoxEntryPx)
        .arg(QtDialogs::kBoxEntryPx + 12)
        .arg(sunshine.name(), cream.name())
        .arg(QtDialogs::kBoxTextPx - 2)
        .arg(cloud.name());
}

// Keeps a box whole on its screen: no wider or taller than the screen leaves room for, and
// moved back when it grows past an edge (the print dialog's "Options >>" grows it downwards).
class OnScreen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            QTimer::singleShot(0, watched, [box = static_cast<QWidget *>(watched)] { fit(box); });
        return false;
    }

private:
    static void fit(QWidget *box)
    {
        const QScreen *screen = box->screen();
        if (!screen || !box->isVisible())
            return;
        const QRect room = screen->availableGeometry();
        const QRect frame = box->frameGeometry();
        const QPoint inside(std::clamp(frame.left(), room.left(),
                                       std::max(room.left(), room.right() - frame.width() + 1)),
                            std::clamp(frame.top(), room.top(),
                                       std::max(room.top(), room.bottom() - frame.height() + 1)));
        if (inside != frame.topLeft())
            box->move(box->pos() + inside - frame.topLeft());
    }
};

// Above the always-on-top character windows, where a window manager would otherwise put
// them behind the character; and whole on the screen.
void keepOnTop(QWidget *dialog)
{
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (const QScreen *screen = dialog->screen()) {
        // Room for a window manager's frame around the box.
        const QSize room = screen->availableGeometry().size() - QSize(16, 40);
        dialog->setMaximumSize(room.expandedTo(QSize(200, 150)));
    }
    dialog->installEventFilter(new OnScreen(dialog));
}

void styleBox(QDialog &dialog)
{
    keepOnTop(&dialog);
    // A long prompt wraps instead of making the box wider than the screen.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setWordWrap(true);
    QFont font = dialog.font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(QtDialogs::kBoxTextPx);
    dialog.setFont(font);
    dialog.setStyleSheet(boxStyle());
}

// A box made as a child of the window that asks. Should that window go while the box is
// open, the box goes with it and is not deleted a second time here.
template <typename Box> class OwnedBox
{
public:
    template <typename... Args>
    explicit OwnedBox(Args &&...args) : m_box(new Box(std::forward<Args>(args)...))
    {
    }
    ~OwnedBox() { delete m_box.data(); }
    OwnedBox(const OwnedBox &) = delete;
    OwnedBox &operator=(const OwnedBox &) = delete;

    Box *get() const { return m_box.data(); }
    Box *operator->() const { return get(); }
    Box &operator*() const { return *get(); }

    // Shows the box until it is answered; its result, or Rejected when it went meanwhile.
    // Closed, it hands the keyboard back to the window that opened it: a window manager left
    // to itself gives it to whichever window of the program it likes, often the main window
    // beneath, where the next key would act.
    int exec(QWidget *parent)
    {
        const QPointer<QWidget> opener = parent ? parent->window() : nullptr;
        const int result = m_box->exec();
        if (!m_box)
            return QDialog::Rejected;
        if (opener && opener->isVisible())
            opener->activateWindow();
        return result;
    }

private:
    QPointer<Box> m_box;
};

} // namespace

QString QtDialogs::inputBox(QWidget *parent, const QString &prompt, const QString &title,
                            const QString &initial, int maxLength)
{
    const OpenBox open(*this);
    OwnedBox<QInputDialog> dialog(parent);
    dialog->setObjectName(QStringLiteral("inputBox"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setTextValue(initial);
    styleBox(*dialog);
    if (auto *label = dialog->findChild<QLabel *>())
        label->setAccessibleName(prompt);
    if (auto *edit = dialog->findChild<QLineEdit *>()) {
        edit->setAccessibleName(prompt);
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
    }
    return dialog.exec(parent) == QDialog::Accepted ? dialog->textValue() : QString();
}

Dialogs::Answer QtDialogs::messageBox(QWidget *parent, const QString &text, const QString &title,
                                      Buttons buttons, Icon icon)
{
    const OpenBox open(*this);
    OwnedBox<QMessageBox> box(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    box->setText(text);
    styleBox(*box);
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        return box.exec(parent) == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box->setStandardButtons(QMessageBox::Ok);
    box.exec(parent);
    return Answer::Ok;
}

QString QtDialogs::toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList labels;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString label = parts.at(i).trimmed();
        if (!label.isEmpty())
            labels << label;
    }
    return labels.join(QStringLiteral(";;"));
}

namespace {

QString chooseFile(QWidget *parent, const QString &filter, QFileDialog::AcceptMode mode,
                   QFileDialog::Options options)
{
    // Qt's own widget dialog, as everywhere in the program: the same look on every desktop.
    OwnedBox<QFileDialog> dialog(parent, QString(), QString(), QtDialogs::toQtFilter(filter));
    dialog->setObjectName(QStringLiteral("fileDialog"));
    dialog->setOptions(options | QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    keepOnTop(dialog.get());
    if (dialog.exec(parent) != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return dialog->selectedFiles().constFirst();
}

} // namespace

QString QtDialogs::openFileName(QWidget *parent, const QString &filter)
{
    const OpenBox open(*this);
    return chooseFile(parent, filter, QFileDialog::AcceptOpen, {});
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &filter, bool confirmOverwrite)
{
    QFileDialog::Options options;
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    const OpenBox open(*this);
    return chooseFile(parent, filter, QFileDialog::AcceptSave, options);
}

bool QtDialogs::choosePrinter(QWidget *parent, QPrinter &printer)
{
    const OpenBox open(*this);
    OwnedBox<QPrintDialog> dialog(&printer, parent);
    dialog->setObjectName(QStringLiteral("printDialog"));
    keepOnTop(dialog.get());
    return dialog.exec(parent) == QDialog::Accepted;
}

} // namespace nivra
