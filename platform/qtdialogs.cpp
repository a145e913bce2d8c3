#include "qtdialogs.h"

#include "look.h"

#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <optional>

#include <utility>

namespace nivra {

namespace {

// Keeps a box whole on its screen: no wider or taller than the screen leaves room for, and
// moved back when it grows past an edge (the print dialog's "Options >>" grows it downwards).
// Its buttons show words, not the desktop's little pictures beside them.
constexpr char kKept[] = "nivraKeptOnScreen";
constexpr char kCompact[] = "nivraCompact";

void keepOnTop(QWidget *dialog);

class OnScreen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = static_cast<QWidget *>(parent());
        if (watched != box) {
            // The characters go on moving and speaking while the box waits: it keeps clear
            // of them, looked at again once the events at hand are through.
            const auto type = event->type();
            if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
                !m_refit && isFloating(qobject_cast<QWindow *>(watched))) {
                m_refit = true;
                QTimer::singleShot(0, this, [this, box] {
                    m_refit = false;
                    fit(box);
                });
            }
            return false;
        }
        // A dialog the box opens of its own (the print dialog's Properties) is kept whole on
        // the screen too.
        if (event->type() == QEvent::ChildPolished) {
            auto *child = qobject_cast<QDialog *>(static_cast<QChildEvent *>(event)->child());
            if (child && !child->property(kKept).toBool())
                keepOnTop(child);
        }
        // The input box makes its buttons only as it is first shown.
        if (event->type() == QEvent::Show)
            for (QPushButton *button : box->findChildren<QPushButton *>())
                button->setIcon(QIcon());
        if (event->type() == QEvent::Show || event->type() == QEvent::Resize)
            QTimer::singleShot(0, box, [box] { fit(box); });
        if (event->type() == QEvent::Show)
            QCoreApplication::instance()->installEventFilter(this);
        else if (event->type() == QEvent::Hide)
            QCoreApplication::instance()->removeEventFilter(this);
        return false;
    }

private:
    bool m_refit = false;

    // The program's own windows that float above every other and are no widget's: the
    // characters and their balloons (which let the mouse through).
    static bool isFloating(const QWindow *w)
    {
        return w && w->isTopLevel() && !w->inherits("QWidgetWindow") &&
               (w->flags() & Qt::WindowStaysOnTopHint);
    }

    static void fit(QWidget *box)
    {
        const QScreen *screen = box->screen();
        if (!screen || !box->isVisible())
            return;
        const QRect room = screen->availableGeometry();
        // Taller than the screen in the boxes' big type (the printer's Properties on a small
        // screen): the same words smaller, once.
        if (box->frameGeometry().height() > room.height() && !box->property(kCompact).toBool()) {
            box->setProperty(kCompact, true);
            box->setStyleSheet(box->styleSheet() +
                               QStringLiteral("QWidget { font-size: 12px; }"
                                              "QLineEdit, QComboBox, QSpinBox, QDoubleSpinBox,"
                                              " QPushButton, QToolButton { min-height: 0px;"
                                              " padding: 1px 6px; }"));
            box->adjustSize();
        }
        const QRect frame = box->frameGeometry();
        const QRect allowed(room.topLeft(), QSize(std::max(1, room.width() - frame.width() + 1),
                                                  std::max(1, room.height() - frame.height() + 1)));
        QPoint inside(std::clamp(frame.left(), allowed.left(), allowed.right()),
                      std::clamp(frame.top(), allowed.top(), allowed.bottom()));
        // Clear of the characters and their balloons where the screen has room for that,
        // else clear of the balloons at least: a character's window holds room around it for
        // what it may hold up. A box that stands clear stays where it is.
        const QList<QRect> floating = floatingWindows(true);
        const QList<QRect> balloons = floatingWindows(false);
        inside =
            nearestClearSpot(inside, frame.size(), allowed, floating)
                .value_or(
                    nearestClearSpot(inside, frame.size(), allowed, balloons).value_or(inside));
        if (inside != frame.topLeft())
            box->move(box->pos() + inside - frame.topLeft());
    }

    // Where the floating windows are: the characters' too, or only the balloons'.
    static QList<QRect> floatingWindows(bool figures)
    {
        QList<QRect> out;
        for (const QWindow *w : QGuiApplication::topLevelWindows()) {
            if (!w->isVisible() || !isFloating(w))
                continue;
            if (!figures && !(w->flags() & Qt::WindowTransparentForInput))
                continue;
            out.append(w->frameGeometry());
        }
        return out;
    }

    // The top-left nearest to wanted, among those allowed, where a box of that size covers
    // none of the rectangles; none when every spot covers one.
    static std::optional<QPoint> nearestClearSpot(QPoint wanted, QSize size, const QRect &allowed,
                                                  const QList<QRect> &avoid)
    {
        const auto clear = [&](QPoint p) {
            const QRect r(p, size);
            return std::none_of(avoid.begin(), avoid.end(),
                                [&r](const QRect &a) { return a.intersects(r); });
        };
        if (clear(wanted))
            return wanted;
        constexpr int Step = 8;
        std::optional<QPoint> best;
        qint64 nearest = 0;
        for (int y = allowed.top(); y <= allowed.bottom() + Step - 1; y += Step) {
            for (int x = allowed.left(); x <= allowed.right() + Step - 1; x += Step) {
                const QPoint p(std::min(x, allowed.right()), std::min(y, allowed.bottom()));
                const qint64 dx = p.x() - wanted.x(), dy = p.y() - wanted.y();
                const qint64 distance = dx * dx + dy * dy;
                if ((!best || distance < nearest) && clear(p)) {
                    best = p;
                    nearest = distance;
                }
            }
        }
        return best;
    }
};

// The screen a box opens on: its window's, for it is shown centred over it.
QScreen *boxScreen(const QWidget &dialog)
{
    if (const QWidget *opener = dialog.parentWidget())
        return opener->window()->screen();
    return dialog.screen();
}

// Above the always-on-top character windows, where a window manager would otherwise put
// them behind the character; and whole on the screen.
void keepOnTop(QWidget *dialog)
{
    dialog->setProperty(kKept, true);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (const QScreen *screen = boxScreen(*dialog)) {
        // Room for a window manager's frame around the box.
        const QSize room = screen->availableGeometry().size() - QSize(16, 40);
        dialog->setMaximumSize(room.expandedTo(QSize(200, 150)));
    }
    dialog->installEventFilter(new OnScreen(dialog));
}

// Room around and between the words and buttons of a box, as big as its type. Set as it is
// shown: the boxes make their layouts afresh until then.
class Roomy : public QObject
{
public:
    Roomy(QWidget *box, qreal scale) : QObject(box), m_scale(scale) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (QLayout *layout = static_cast<QWidget *>(watched)->layout()) {
                const int margin = look::scaled(18, m_scale);
                layout->setContentsMargins(margin, margin, margin, margin);
                layout->setSpacing(look::scaled(12, m_scale));
            }
        return false;
    }

private:
    qreal m_scale;
};

// The program's boxes in the island's colours and in type a child reads easily, grown with
// the screen they open on. They stay Qt's own dialogs, so screen readers and the keyboard
// (Tab, Enter, Esc, mnemonics) work as in any other program.
void styleBox(QDialog &dialog)
{
    keepOnTop(&dialog);
    const qreal scale = look::boxScale(boxScreen(dialog));
    // A long prompt wraps instead of making the box wider than the screen.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        label->setWordWrap(true);
    QFont font = dialog.font();
    font.setFamily(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(look::scaled(QtDialogs::kBoxTextPx, scale));
    dialog.setFont(font);
    dialog.setStyleSheet(look::boxStyle(scale));
    dialog.installEventFilter(new Roomy(&dialog, scale));
}

// Qt's widget file and print dialogs in the same colours.
void styleDialog(QDialog &dialog)
{
    keepOnTop(&dialog);
    dialog.setStyleSheet(look::dialogStyle(look::boxScale(boxScreen(dialog))));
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

// A message box that shows our picture for its kind yet keeps the kind itself, which a screen
// reader and the desktop's alert sound go by (Qt's own picture would come back with every
// change of style: ours is put back after it).
class KindBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    void setKind(Dialogs::Icon kind, const QPixmap &picture)
    {
        setIcon(kind == Dialogs::Icon::Information ? Information
                : kind == Dialogs::Icon::Warning   ? Warning
                : kind == Dialogs::Icon::Critical  ? Critical
                                                   : Question);
        m_picture = picture;
        showPicture();
        const QString name = QtDialogs::kindName(kind);
        setAccessibleDescription(name);
        if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setAccessibleName(name);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QMessageBox::changeEvent(event);
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::ScreenChangeInternal)
            showPicture();
    }

private:
    void showPicture()
    {
        if (m_picture.isNull())
            return;
        if (auto *label = findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setPixmap(m_picture);
    }

    QPixmap m_picture;
};

} // namespace

QString QtDialogs::kindName(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QStringLiteral("Information");
    case Icon::Warning:
        return QStringLiteral("Warning");
    case Icon::Critical:
        return QStringLiteral("Error");
    case Icon::Question:
        return QStringLiteral("Question");
    case Icon::None:
        break;
    }
    return {};
}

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
    OwnedBox<KindBox> box(parent);
    box->setObjectName(QStringLiteral("messageBox"));
    box->setWindowTitle(title);
    // Names typed by anyone are shown as typed: no tags are obeyed.
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    styleBox(*box);
    // Lines as long as the type is big: Qt would wrap the words into a narrow, tall column.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        const QScreen *screen = boxScreen(*box);
        const int room = screen ? screen->availableGeometry().width() / 2 : 420;
        label->setMinimumWidth(std::min(look::scaled(420, look::boxScale(screen)), room));
    }
    if (icon != Icon::None) {
        // Our own picture, not the desktop's.
        const QScreen *screen = boxScreen(*box);
        const qreal scale = look::boxScale(screen);
        const qreal dpr = screen ? screen->devicePixelRatio() : 1.0;
        box->setKind(icon, look::boxIcon(icon, look::scaled(kBoxIconPx, scale), dpr));
    }
    if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::No);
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

// A file dialog large enough to show a good many files, whatever the screen.
void fitFileDialog(QFileDialog &dialog)
{
    if (const QScreen *screen = boxScreen(dialog)) {
        const QSize room = screen->availableGeometry().size();
        dialog.resize(QSize(room.width() * 3 / 5, room.height() * 7 / 10)
                          .expandedTo(QSize(600, 400))
                          .boundedTo(dialog.maximumSize()));
    }
    // The size, type and date columns as wide as their larger headings and values need.
    if (auto *files = dialog.findChild<QTreeView *>()) {
        QHeaderView *header = files->header();
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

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
    styleDialog(*dialog);
    fitFileDialog(*dialog);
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
    styleDialog(*dialog);
    return dialog.exec(parent) == QDialog::Accepted;
}

} // namespace nivra
