#pragma once

// Opens a window by its objectName the way the learner does, from the main window.
#include "form1.h"
#include "frmedit.h"
#include "frmtest.h"

#include <QAction>
#include <QApplication>
#include <QWidget>

namespace nivra::test {

// The visible top-level window of that name, or nullptr.
inline QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// "frmAbout of frmEdit" and "frmPrint of frmTest" open the first from the second.
inline QWidget *openWindow(Form1 &form, const QString &name)
{
    using namespace Qt::StringLiterals;
    if (name == u"Form1")
        form.show();
    else if (name == u"frmSelctLibrary")
        form.showLibrarySelection();
    else if (name == u"frmEdit")
        form.showLibraryEditor();
    else if (name == u"frmDelete") {
        form.showLibraryEditor();
        form.libraryEditor()->findChild<QAction *>(u"mnuDeleteLibrary"_s)->trigger();
    } else if (name == u"frmPrint")
        form.mnuPrintList->trigger();
    else if (name == u"frmTest")
        form.showBigTest();
    else if (name == u"frmAbout of frmEdit") {
        form.showLibraryEditor();
        form.libraryEditor()->findChild<QAction *>(u"mnuAbout"_s)->trigger();
    } else if (name == u"frmPrint of frmTest") {
        form.showBigTest();
        form.bigTest()->logic().printTestSheets();
    } else if (name == u"frmSpeaks")
        form.showStoryWindow();
    else if (name == u"frmAgent")
        form.showCharacterChoice();
    else if (name == u"frmProgress")
        form.showProgress();
    else if (name == u"frmAbout")
        form.mnuAbout->trigger();
    else if (name == u"HelpViewer")
        form.mnuContents->trigger();
    return topLevel(name.section(u' ', 0, 0));
}

} // namespace nivra::test
