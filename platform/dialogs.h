#pragma once

#include <QString>

class QPrinter;
class QWidget;

namespace nivra {

// Every modal question the program asks a person goes through this interface, so tests can
// answer it with a script. Cancel gives an empty answer everywhere.
class Dialogs
{
public:
    enum class Buttons { Ok, YesNo };
    enum class Icon { None, Information, Warning, Critical };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;

    virtual QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                             const QString &initial = {}) = 0;
    virtual Answer messageBox(QWidget *parent, const QString &text, const QString &title,
                              Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;
    // filter uses the "Label (*.ext)|*.ext|..." pairs of the file dialogs' filter strings.
    virtual QString openFileName(QWidget *parent, const QString &filter) = 0;
    // confirmOverwrite: ask before replacing an existing file.
    virtual QString saveFileName(QWidget *parent, const QString &filter,
                                 bool confirmOverwrite) = 0;
    // Lets the person choose the printer (or a file) and sets it up; false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer) = 0;
};

} // namespace nivra
