// How the windows read on the screens learners have (three screens side by side on the
// offscreen platform): words large enough for whom the window is for, captions that fit their
// controls, no control over another, and targets a child's hand can hit.
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "screensmain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

const QList<QSize> &kScreens = test::kScreenSizes;

// A window and who reads it: the child's windows have 16 px words and 40 px targets, the
// parent's 13 px words. The progress window, the about box, the character chooser, the print
// preview, the Big Test and the boxes join this table once they are drawn in the same look.
struct Look
{
    const char *window;
    int textPx;
    bool childTargets;
    // Its buttons break a long caption onto a second line instead of clipping it.
    bool wrappingCaptions;
};
const Look kLooks[] = {
    {"Form1", 16, true, false},
    {"frmSelctLibrary", 16, true, true},
    {"frmEdit", 13, false, false},
    {"frmSpeaks", 16, true, false},
};

QWidget *openWindow(Form1 &form, const QString &name)
{
    if (name == u"frmSelctLibrary")
        form.showLibrarySelection();
    else if (name == u"frmEdit")
        form.showLibraryEditor();
    else if (name == u"frmSpeaks")
        form.showStoryWindow();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

QString described(const QWidget *w)
{
    const QRect r = w->geometry();
    return u"%1 (%2,%3 %4x%5)"_s
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                       : w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

// The words a widget shows; "" for one that shows none (a picture, a frame).
QString shownText(const QWidget *w)
{
    if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        return QString(b->text()).remove(u'&');
    if (const auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (const auto *f = qobject_cast<const FeedbackLabel *>(w))
        return f->text();
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text().isEmpty() ? u"0"_s : e->text();
    if (qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
        qobject_cast<const QAbstractItemView *>(w))
        return u"text"_s;
    return {};
}

// What the learner reads or clicks, as against the pictures and frames behind it.
bool isControl(const QWidget *w)
{
    return !shownText(w).isEmpty() || qobject_cast<const PressableLabel *>(w);
}

// What the child clicks or types into.
bool isTarget(const QWidget *w)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly() && e->focusPolicy() != Qt::NoFocus;
    if (qobject_cast<const QAbstractButton *>(w))
        return true;
    return qobject_cast<const PressableLabel *>(w) && w->cursor().shape() == Qt::PointingHandCursor;
}

// The window's own visible widgets, without the menu bar's (its menus are drawn apart).
QList<QWidget *> shownWidgets(QWidget *window)
{
    QList<QWidget *> out;
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->size().isEmpty())
            continue;
        if (std::any_of(bars.begin(), bars.end(),
                        [w](const QMenuBar *bar) { return bar == w || bar->isAncestorOf(w); }))
            continue;
        out.append(w);
    }
    return out;
}

} // namespace

class TestLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowReads_data();
    void windowReads();
};

void TestLook::windowReads_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("textPx");
    QTest::addColumn<bool>("childTargets");
    QTest::addColumn<bool>("wrappingCaptions");
    for (const Look &look : kLooks) {
        for (const QSize &s : kScreens) {
            QTest::newRow(qPrintable(
                u"%1 %2x%3"_s.arg(QLatin1String(look.window)).arg(s.width()).arg(s.height())))
                << QString::fromLatin1(look.window) << s << look.textPx << look.childTargets
                << look.wrappingCaptions;
        }
    }
}

void TestLook::windowReads()
{
    QFETCH(QString, window);
    QFETCH(QSize, screen);
    QFETCH(int, textPx);
    QFETCH(bool, childTargets);
    QFETCH(bool, wrappingCaptions);
    QScreen *s = test::screenOfSize(screen);
    QVERIFY(s);
    test::Form1Fixture f;
    f.open();
    f.form->setGeometry(s->availableGeometry());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    // A test under way: the problem, its feedback and the picture beside it all show.
    f.form->testRun().startTest();
    f.form->state().set(TutorState::txtSpell, u"99999"_s);
    f.form->testRun().checkAnswer();
    QWidget *w = window == u"Form1" ? f.form.get() : openWindow(*f.form, window);
    QVERIFY2(w, qPrintable(window + u" did not open"_s));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCoreApplication::processEvents();
    // On the main window's screen, and no larger than it.
    QVERIFY2(s->availableGeometry().contains(w->geometry().center()) &&
                 w->width() <= screen.width() && w->height() <= screen.height(),
             qPrintable(described(w)));

    QStringList faults;
    const QList<QWidget *> shown = shownWidgets(w);
    for (const QWidget *c : shown) {
        const QString text = shownText(c);
        if (!text.isEmpty()) {
            const int px = QFontInfo(c->font()).pixelSize();
            if (px < textPx)
                faults << u"%1: %2 px text"_s.arg(described(c)).arg(px);
            const QFontMetrics fm(c->font());
            if (qobject_cast<const QRadioButton *>(c)) {
                if (c->sizeHint().width() > c->width())
                    faults << u"%1: needs %2 px"_s.arg(described(c)).arg(c->sizeHint().width());
            } else if (qobject_cast<const QPushButton *>(c)) {
                const QRect area = c->rect().adjusted(5, 1, -5, -1);
                const bool oneLine = fm.horizontalAdvance(text) <= area.width();
                const bool wrapped =
                    wrappingCaptions &&
                    area.contains(fm.boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text));
                if (!oneLine && !wrapped)
                    faults << u"%1: \"%2\" does not fit"_s.arg(described(c), text);
            } else if (qobject_cast<const FeedbackLabel *>(c)) {
                QFont bold = c->font();
                bold.setBold(true);
                if (QFontMetrics(bold).horizontalAdvance(text) > c->width())
                    faults << u"%1: \"%2\" does not fit"_s.arg(described(c), text);
            } else if (const auto *l = qobject_cast<const QLabel *>(c); l && !l->wordWrap()) {
                if (fm.horizontalAdvance(text) > c->width() || fm.height() > c->height())
                    faults << u"%1: \"%2\" does not fit"_s.arg(described(c), text);
            }
        }
        if (childTargets && isTarget(c) && c->height() < 40)
            faults << u"%1: a %2 px target"_s.arg(described(c)).arg(c->height());
        // Side by side or one on top of the other as a backdrop, never half over another.
        if (!isControl(c))
            continue;
        for (const QWidget *o : shown) {
            if (o == c || o->parentWidget() != c->parentWidget() || !isControl(o) ||
                o->geometry().contains(c->geometry()) || c->geometry().contains(o->geometry()))
                continue;
            // One pixel is the rounding of two neighbours scaled from the design.
            if (c->geometry().adjusted(1, 1, -1, -1).intersects(o->geometry()) &&
                c->objectName() < o->objectName())
                faults << u"%1 overlaps %2"_s.arg(described(c), described(o));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestLook)

#include "tst_look.moc"
