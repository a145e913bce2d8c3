#include "frmedit.h"

#include "characterservice.h"
#include "choices.h"
#include "designsurface.h"
#include "frmdelete.h"
#include "problemlistmodel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSvgWidget>
#include <QTextEdit>
#include <QTimer>

namespace nivra {

namespace {

using C = LibraryEditor::Control;

// The design layout in twips, 15 to a pixel.
// The number row, the options and the library box along the top; the library list on the
// left; the problem list and the buttons at the bottom right. The two pictures fill the
// places the character floats to when it steps out of the way.
const QRect kCaptions[] = {twips(240, 360, 1900, 240),   twips(2190, 360, 1900, 240),
                           twips(4140, 360, 1800, 240),  twips(240, 2130, 2700, 240),
                           twips(3090, 2130, 2850, 240), twips(240, 2940, 1980, 240),
                           twips(5100, 3240, 4440, 240)};
const char *const kCaptionTexts[] = {"First number", "Second number", "Answer",  "Library",
                                     "Problem",      "Libraries",     "Problems"};
const QRect kWord = twips(240, 600, 1440, 540);
const QRect kSymbol = twips(1710, 600, 450, 540);
const QRect kWord2 = twips(2190, 600, 1440, 540);
const QRect kEquals = twips(3660, 600, 450, 540);
const QRect kAnswer = twips(4140, 600, 1800, 540);
// The options reach towards the books: "Mutiplication" needs the room.
const QRect kOptions = twips(240, 1350, 7440, 660);
const QRect kWeek = twips(240, 2370, 2700, 480);
const QRect kProblems = twips(3090, 2370, 2850, 480);
const QRect kList2 = twips(240, 3180, 1980, 2640);
const QRect kNivra = twips(240, 5940, 1980, 420);
const QRect kList1 = twips(5100, 3480, 4440, 1680);
const QRect kCard = twips(2400, 3660, 2520, 2520);
const QRect kBooks = twips(7800, 750, 1800, 1800);
constexpr int kButtonTop = 5280, kButtonRow = 420, kButtonWidth = 1080, kButtonGap = 40;

QRect buttonCell(int row, int column, int span = 1)
{
    return twips(5100 + column * (kButtonWidth + kButtonGap), kButtonTop + row * kButtonRow,
                 span * kButtonWidth + (span - 1) * kButtonGap, kButtonRow - 60);
}

QString stripMnemonic(QString caption)
{
    return caption.remove(QLatin1Char('&'));
}

const char *const kBoxStyle =
    "QLineEdit, QTextEdit { background: #FFFFFF; color: #FF0000; font-weight: bold;"
    " border: 3px solid #7EC8F2; border-radius: 8px; padding: 0 4px; }"
    "QLineEdit:read-only, QTextEdit[readOnly=\"true\"] { background: #FFF8E7; }"
    "QLineEdit:focus, QTextEdit:focus { border-color: #FFC93C; }";

// A button that cannot be used now looks it.
const char *const kDisabledButton =
    "QPushButton:disabled { background: #3A3350; color: #9A93A8; border-color: #9A93A8; }";

const char *const kListStyle =
    "QListView, QListWidget { background: #FFF8E7; color: #2B2140; border: 3px solid #7EC8F2;"
    " border-radius: 8px; font-weight: bold; }"
    "QListView:focus, QListWidget:focus { border-color: #FFC93C; }"
    "QListView::item:selected, QListWidget::item:selected { background: #FFC93C;"
    " color: #2B2140; }"
    "QListView:disabled, QListWidget:disabled { color: #9A93A8; }";

} // namespace

frmEdit::frmEdit(const EditorServices &services, QWidget *parent)
    // A dialog-type window: transient for the main window, so that a click there leaves it
    // above.
    : QMainWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_services(services)
{
    setObjectName(QStringLiteral("frmEdit"));
    setWindowTitle(QStringLiteral("Edit Math Libraries"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_logic =
        new LibraryEditor(services.db, services.main, services.dialogs, services.characters, this);
    m_logic->setDialogParent(this);
    m_problems = new ProblemListModel(m_logic->Data2(), QStringLiteral("problems"), this);
    buildControls();
    buildMenus();

    // Every command ends with changed(): the window is shown once per command, not at every
    // move of a record set on the way.
    connect(m_logic, &LibraryEditor::changed, this, &frmEdit::showState);
    connect(m_logic, &LibraryEditor::librariesChanged, this, [this] {
        showLibraries();
        showState();
    });
    connect(m_logic, &LibraryEditor::focusRequested, this, [this](LibraryEditor::Control c) {
        // After the event that asked for it: a box losing the focus may be asking.
        QTimer::singleShot(0, m_widgets[c],
                           [w = m_widgets[c]] { w->setFocus(Qt::OtherFocusReason); });
    });
    connect(m_logic, &LibraryEditor::focusNextRequested, this, [this] { focusNextChild(); });
    connect(m_logic, &LibraryEditor::deleteLibraryRequested, this, &frmEdit::showDeletion);
    connect(m_logic, &LibraryEditor::closeRequested, this, [this] {
        m_closing = true;
        if (m_delete)
            m_delete->close();
        close();
    });
}

frmEdit::~frmEdit() = default;

frmDelete *frmEdit::deletion() const
{
    return m_delete;
}

void frmEdit::buildControls()
{
    m_surface = new DesignSurface(kDesignSize, this);
    m_surface->setObjectName(QStringLiteral("designSurface"));
    setCentralWidget(m_surface);
    connect(m_surface, &DesignSurface::mappingChanged, this, &frmEdit::mapCharacters);

    auto named = [this](QWidget *w, C c, const QString &accessible) {
        w->setObjectName(LibraryEditor::controlName(c));
        w->setAccessibleName(accessible);
        m_widgets[c] = w;
    };
    auto picture = [this](const char *name, const char *file, const QString &accessible,
                          QRect rect) {
        auto *w = new QSvgWidget(QStringLiteral(":/editor/") + QLatin1String(file));
        w->setObjectName(QLatin1String(name));
        w->setAccessibleName(accessible);
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_surface->place(w, rect);
    };
    picture("FXImage1", "editor-card.svg", QStringLiteral("A problem card"), kCard);
    picture("FXImage2", "editor-books.svg", QStringLiteral("Libraries"), kBooks);

    for (size_t i = 0; i < std::size(kCaptions); ++i) {
        auto *caption = new QLabel(QLatin1String(kCaptionTexts[i]));
        caption->setObjectName(QStringLiteral("lblCaption%1").arg(i + 1));
        caption->setStyleSheet(QStringLiteral("color: #7EC8F2; font-weight: bold;"));
        m_surface->place(caption, kCaptions[i], 11);
    }

    auto box = [&](QLineEdit *&field, C c, const QString &accessible, QRect rect) {
        field = new QLineEdit;
        named(field, c, accessible);
        field->setMaxLength(LibraryEditor::kBoxLength);
        field->setStyleSheet(QLatin1String(kBoxStyle));
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this,
                [this, c](const QString &text) { m_logic->boxEdited(c, text); });
        m_surface->place(field, rect, 16);
    };
    box(txtWord, C::txtWord, QStringLiteral("First number"), kWord);
    box(txtWord2, C::txtWord2, QStringLiteral("Second number"), kWord2);
    box(txtWordAnswer, C::txtWordAnswer, QStringLiteral("Answer"), kAnswer);
    box(txtWeek, C::txtWeek, QStringLiteral("Library"), kWeek);
    txtWeek->setAlignment(Qt::AlignCenter);

    auto sign = [&](QLabel *&field, const char *name, const QString &text, QRect rect) {
        field = new QLabel(text);
        field->setObjectName(QLatin1String(name));
        field->setAccessibleName(QStringLiteral("Sign"));
        field->setAlignment(Qt::AlignCenter);
        field->setStyleSheet(QStringLiteral("color: #FFC93C; font-weight: bold;"));
        m_surface->place(field, rect, 26);
    };
    sign(Symbol, "Symbol", QString(), kSymbol);
    sign(FXLabel2, "FXLabel2", QStringLiteral("="), kEquals);
    FXLabel2->setAccessibleName(QStringLiteral("equals"));

    txtProblems = new QTextEdit;
    named(txtProblems, C::txtProblems, QStringLiteral("Problem"));
    txtProblems->setStyleSheet(QLatin1String(kBoxStyle) +
                               QStringLiteral("QTextEdit { background: #FFF8E7; }"));
    txtProblems->setTabChangesFocus(true);
    txtProblems->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_surface->place(txtProblems, kProblems, 14);

    fraOptions = new QFrame;
    fraOptions->setObjectName(QStringLiteral("fraOptions"));
    fraOptions->setStyleSheet(QStringLiteral(
        "QFrame#fraOptions { background: #FFF8E7; border: 3px solid #7EC8F2; border-radius: 10px; }"
        "QRadioButton { color: #2B2140; font-weight: bold; }"
        "QRadioButton:disabled { color: #9A93A8; }"
        "QRadioButton:focus { color: #FF6F61; }"));
    m_surface->place(fraOptions, kOptions, 12);
    m_options = new QButtonGroup(this);
    struct Option
    {
        QRadioButton *&field;
        C control;
        const char *caption;
    };
    const Option options[] = {{optAdd, C::optAdd, "Addition"},
                              {optSub, C::optSub, "Subtraction"},
                              {optTimes, C::optTimes, "Mutiplication"},
                              {optDiv, C::optDiv, "Division"}};
    // Each option as wide as its caption needs at the design size (its round mark does not
    // grow with the window, so it is counted at full size), the room left shared out.
    constexpr qreal kOptionFontPx = 12;
    constexpr int kMark = 26;
    QFont designFont = font();
    designFont.setBold(true);
    designFont.setPixelSize(int(kOptionFontPx));
    const QFontMetrics metrics(designFont);
    int needed = 0;
    for (const Option &o : options)
        needed += metrics.horizontalAdvance(QLatin1String(o.caption)) + kMark;
    const QRect r = kOptions;
    const int spare = qMax(0, r.width() - 20 - needed) / int(std::size(options));
    int left = r.x() + 10;
    for (const Option &o : options) {
        o.field = new QRadioButton(QLatin1String(o.caption));
        named(o.field, o.control, QLatin1String(o.caption));
        m_options->addButton(o.field, int(o.control));
        const int width = metrics.horizontalAdvance(QLatin1String(o.caption)) + kMark + spare;
        m_surface->place(o.field, QRect(left, r.y() + 6, width, r.height() - 12), kOptionFontPx);
        left += width;
    }
    onOptionChosen(m_options, this, [this](int id) { m_logic->optionClicked(C(id)); });

    List2 = new QListWidget;
    named(List2, C::List2, QStringLiteral("Libraries"));
    List2->setStyleSheet(QLatin1String(kListStyle));
    List2->installEventFilter(this);
    m_surface->place(List2, kList2, 12);
    onEntryChosen(List2, this, [this](int row) { m_logic->libraryClicked(row); });

    List1 = new QListView;
    named(List1, C::List1, QStringLiteral("Problems"));
    List1->setStyleSheet(QLatin1String(kListStyle));
    // Only the rows in view are read: the list can hold every problem of the database.
    List1->setUniformItemSizes(true);
    List1->setModel(m_problems);
    connect(m_problems, &ProblemListModel::textsChanged, List1->viewport(),
            qOverload<>(&QWidget::update));
    List1->installEventFilter(this);
    m_surface->place(List1, kList1, 12);
    onEntryChosen(List1, this, [this](int row) { m_logic->problemClicked(row); });

    struct Button
    {
        QPushButton *&field;
        C control;
        const char *caption;
        QRect rect;
        void (LibraryEditor::*handler)();
    };
    const Button buttons[] = {
        // The File menu keeps the F: First answers Alt+I.
        {cmdFirst, C::cmdFirst, "F&irst", buttonCell(0, 0), &LibraryEditor::first},
        {cmdBack, C::cmdBack, "<Back<", buttonCell(0, 1), &LibraryEditor::back},
        {cmdNext, C::cmdNext, ">Next>", buttonCell(0, 2), &LibraryEditor::next},
        {cmdLast, C::cmdLast, "Last", buttonCell(0, 3), &LibraryEditor::last},
        {cmdNew, C::cmdNew, "New", buttonCell(1, 0), &LibraryEditor::newProblem},
        {cmdEdit, C::cmdEdit, "&Edit", buttonCell(1, 1), &LibraryEditor::edit},
        {cmdLock, C::cmdLock, "&Lock", buttonCell(1, 1), &LibraryEditor::lock},
        {cmdSave, C::cmdSave, "Save", buttonCell(1, 2), &LibraryEditor::save},
        {cmdCancel, C::cmdCancel, "Cancel", buttonCell(1, 3), &LibraryEditor::cancel},
        {cmdDelete, C::cmdDelete, "Delete", buttonCell(2, 0), &LibraryEditor::deleteProblem},
        {cmdShowAll, C::cmdShowAll, "Show All Problems", buttonCell(2, 1, 2),
         &LibraryEditor::showAll},
        {cmdExit, C::cmdExit, "E&xit", buttonCell(2, 3), &LibraryEditor::exit},
        {cmdNivra, C::cmdNivra, "&Nivra", kNivra, &LibraryEditor::startTour},
        {cmdStop, C::cmdStop, "&Stop", kNivra, &LibraryEditor::stopTour},
    };
    for (const Button &b : buttons) {
        b.field = new QPushButton(QLatin1String(b.caption));
        named(b.field, b.control, stripMnemonic(b.field->text()));
        b.field->setStyleSheet(islandButtonStyle() + QLatin1String(kDisabledButton));
        b.field->setCursor(Qt::PointingHandCursor);
        m_surface->place(b.field, b.rect, 11);
        connect(b.field, &QPushButton::clicked, m_logic, b.handler);
    }
    cmdNivra->setToolTip(QStringLiteral("Nivra will give you a tour of this section"));
    cmdStop->setToolTip(QStringLiteral("Stops Tour"));

    // The hidden state of the window, under its names.
    auto hidden = [&](QLineEdit *&field, const char *name) {
        field = new QLineEdit(this);
        field->setObjectName(QLatin1String(name));
        field->setAccessibleName(QLatin1String(name));
        field->hide();
    };
    hidden(txtType, "txtType");
    hidden(txtReturn1, "txtReturn1");
    hidden(txtReturn2, "txtReturn2");
    hidden(txtLook, "txtLook");
    hidden(txtAgent, "txtAgent");
    hidden(txtKo2, "txtKo2");
    chkCap = new QCheckBox(this);
    chkCap->setObjectName(QStringLiteral("chkCap"));
    chkCap->hide();

    // The keyboard goes through the window in reading order.
    const QList<QWidget *> order = {txtWord,  txtWord2,  txtWordAnswer, optAdd,      optSub,
                                    optTimes, optDiv,    txtWeek,       txtProblems, List2,
                                    cmdNivra, cmdStop,   List1,         cmdFirst,    cmdBack,
                                    cmdNext,  cmdLast,   cmdNew,        cmdEdit,     cmdLock,
                                    cmdSave,  cmdCancel, cmdDelete,     cmdShowAll,  cmdExit};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void frmEdit::buildMenus()
{
    auto action = [this](QMenu *menu, const char *name, const char *caption) {
        QAction *a = menu->addAction(QLatin1String(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    mnuCreate = action(file, "mnuCreate", "Create New Problem Library");
    mnuCreate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    mnuDeleteLibrary = action(file, "mnuDeleteLibrary", "Delete Problem Library");
    mnuDeleteLibrary->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuContents = action(help, "mnuContents", "Contents");
    help->addSeparator();
    mnuAbout = action(help, "mnuAbout", "&About");

    connect(mnuCreate, &QAction::triggered, m_logic, &LibraryEditor::createLibrary);
    connect(mnuDeleteLibrary, &QAction::triggered, m_logic, &LibraryEditor::deleteLibrary);
    connect(mnuContents, &QAction::triggered, this, &frmEdit::helpRequested);
    connect(mnuAbout, &QAction::triggered, this, &frmEdit::aboutRequested);
}

void frmEdit::load()
{
    m_logic->load();
    showLibraries();
    showState();
}

void frmEdit::showOnScreen()
{
    // Without a window manager nothing maximises the window: give it the screen ourselves,
    // the one its opener is on.
    const QWidget *opener = parentWidget();
    if (QScreen *screen = opener ? opener->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    raise();
    activateWindow();
    m_surface->announceMapping();
}

void frmEdit::showLibraries()
{
    const QStringList &libraries = m_logic->libraries();
    bool same = List2->count() == libraries.size();
    for (int i = 0; same && i < List2->count(); ++i)
        same = List2->item(i)->text() == libraries.at(i);
    if (same)
        return;
    const QSignalBlocker quiet(List2);
    List2->clear();
    List2->addItems(libraries);
}

void frmEdit::showState()
{
    const LibraryEditor &logic = *m_logic;
    for (int i = 0; i < LibraryEditor::ControlCount; ++i) {
        const auto c = C(i);
        QWidget *w = m_widgets[c];
        const LibraryEditor::ControlState &s = logic.state(c);
        w->setEnabled(s.enabled);
        w->setVisible(s.visible);
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setReadOnly(s.readOnly);
            const QString text = logic.text(c);
            if (edit->text() != text)
                edit->setText(text);
        }
    }
    txtProblems->setReadOnly(logic.state(C::txtProblems).readOnly);
    if (txtProblems->toPlainText() != logic.text(C::txtProblems)) {
        txtProblems->setPlainText(logic.text(C::txtProblems));
        txtProblems->selectAll();
        txtProblems->setAlignment(Qt::AlignCenter);
        txtProblems->moveCursor(QTextCursor::Start);
    }
    Symbol->setText(logic.symbol());
    Symbol->setAccessibleName(logic.symbol().isEmpty() ? QStringLiteral("Sign") : logic.symbol());

    // The selection is the options' own; none may be selected.
    const QSignalBlocker quietOptions(m_options);
    m_options->setExclusive(false);
    for (QAbstractButton *b : m_options->buttons())
        b->setChecked(m_options->id(b) == int(logic.selectedOption()));
    m_options->setExclusive(true);

    if (List2->currentRow() != logic.selectedLibrary()) {
        const QSignalBlocker quiet(List2);
        List2->setCurrentRow(logic.selectedLibrary());
    }
    // The problem list shows where the edit set stands.
    const ProblemSource &edit = m_logic->Data1();
    const int row = edit.atEnd() ? -1 : m_logic->Data2().rowOfKey(edit.keyAt(edit.position()));
    if (row >= 0 && List1->currentIndex().row() != row) {
        const QSignalBlocker quiet(List1->selectionModel());
        List1->setCurrentIndex(m_problems->index(row));
        List1->scrollTo(m_problems->index(row));
    }

    txtType->setText(logic.txtType());
    txtReturn1->setText(logic.txtReturn1());
    txtReturn2->setText(logic.txtReturn2());
    txtLook->setText(logic.txtLook());
    txtAgent->setText(logic.txtAgent());
    txtKo2->setText(logic.txtKo2());
    chkCap->setChecked(m_logic->Data1().value(QStringLiteral("Cap")) == u"1");
}

void frmEdit::showDeletion()
{
    if (!m_delete) {
        m_delete = new frmDelete(*m_logic, this);
        m_delete->load();
    }
    m_delete->show();
    m_delete->raise();
    m_delete->activateWindow();
}

void frmEdit::mapCharacters(QPointF origin, qreal scale)
{
    // The character steps aside by this layout while the editor is up, and its balloon keeps
    // off the boxes and lists.
    CharacterService &service = m_services.characters;
    service.setScreenMapping(origin, scale);
    QList<QRect> obstacles;
    for (const QRect &r :
         {kWord, kAnswer, kOptions, kWeek, kList2, kList1, buttonCell(1, 2), kNivra})
        obstacles.append(QRectF(origin + QPointF(r.topLeft()) * scale, QSizeF(r.size()) * scale)
                             .toAlignedRect());
    service.setBalloonObstacles(obstacles);
}

LibraryEditor::Control frmEdit::boxOf(QObject *watched) const
{
    for (C c : {C::txtWord, C::txtWord2, C::txtWordAnswer, C::txtWeek}) {
        if (watched == m_widgets[c])
            return c;
    }
    return C::ControlCount;
}

bool frmEdit::eventFilter(QObject *watched, QEvent *event)
{
    const C box = boxOf(watched);
    if (box != C::ControlCount && event->type() == QEvent::KeyPress) {
        const auto *press = static_cast<QKeyEvent *>(event);
        // Tab moves the focus before a box sees it; it is no key press of the box.
        if (press->key() != Qt::Key_Tab && press->key() != Qt::Key_Backtab &&
            m_logic->keyPressed(box, press->key(), press->text(),
                                static_cast<QLineEdit *>(watched)->text()))
            return true;
    } else if (box != C::ControlCount && event->type() == QEvent::FocusOut) {
        // Only a move to another control of the window counts, not a box or another program;
        // and not a move to Cancel, which puts the box back as it was, so that a box left
        // empty does not stand in the way out.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != cmdCancel)
            m_logic->focusLost(box);
    } else if ((watched == List2 || watched == List1) && event->type() == QEvent::KeyPress) {
        // Enter or Space on a list entry is its click.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            if (watched == List2)
                m_logic->libraryClicked(List2->currentRow());
            else
                m_logic->problemClicked(List1->currentIndex().row());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmEdit::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    holdMaximisedSize();
}

void frmEdit::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    holdMaximisedSize();
}

void frmEdit::holdMaximisedSize()
{
    // Maximised by a window manager, the window keeps the size the manager gave it: it then
    // offers nothing to restore, maximise or resize it by. A size whose frame does not fit the
    // screen (the one asked for before the manager framed the window) is not the manager's
    // last word, and must not hold it.
    if (!isVisible() || !screen())
        return;
    // Until the manager has framed it, the frame is the window itself and fits any screen the
    // window asked for: that size is not the manager's.
    const bool framed = frameGeometry() != geometry();
    const bool fits = screen()->availableGeometry().contains(frameGeometry());
    if (!isMaximized()) {
        // Restored before its size was held (its title double-clicked as it opened), it would
        // stand at the size it opened at, the whole screen's, below its title and its foot off
        // the screen: it takes the screen with its frame instead.
        if (framed && !fits && minimumSize() != size()) {
            const QRect frame = frameGeometry(), inner = geometry();
            setGeometry(screen()->availableGeometry().marginsRemoved(
                QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                         frame.right() - inner.right(), frame.bottom() - inner.bottom())));
        }
        return;
    }
    if (fits && framed && minimumSize() != size()) {
        setFixedSize(size());
    } else if (!fits && minimumSize() == size()) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void frmEdit::closeEvent(QCloseEvent *event)
{
    // Exit is the only way out.
    if (!m_closing) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace nivra
