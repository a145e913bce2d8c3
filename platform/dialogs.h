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
    enum class Buttons
    {
        Ok,
        YesNo,
        // Yes and No with No as the default, for a question whose Yes destroys something: a
        // hasty Enter keeps what there is.
        YesNoDefaultNo
    };
    enum class Icon
    {
        None,
        Information,
        Warning,
        Critical,
        Question
    };
    enum class Answer
    {
        Ok,
        Yes,
        No
    };

    virtual ~Dialogs() = default;

    // maxLength: the most characters the box takes (0 for no limit); typing stops there and
    // pasted text is cut there.
    virtual QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                             const QString &initial = {}, int maxLength = 0) = 0;
    virtual Answer messageBox(QWidget *parent, const QString &text, const QString &title,
                              Buttons buttons = Buttons::Ok, Icon icon = Icon::None) = 0;
    // filter uses the "Label (*.ext)|*.ext|..." pairs of the file dialogs' filter strings.
    virtual QString openFileName(QWidget *parent, const QString &filter) = 0;
    // confirmOverwrite: ask before replacing an existing file.
    virtual QString saveFileName(QWidget *parent, const QString &filter, bool confirmOverwrite) = 0;
    // Lets the person choose the printer (or a file) and sets it up; false when cancelled.
    virtual bool choosePrinter(QWidget *parent, QPrinter &printer) = 0;

    // True while a box stands open and waits for the person. What happens on its own meanwhile
    // (a bookmark of a tour) must not open a box over it, nor close the window beneath it.
    bool boxOpen() const { return m_openBoxes > 0; }

protected:
    // Held by an implementation for as long as one of its boxes stands open.
    class OpenBox
    {
    public:
        explicit OpenBox(Dialogs &dialogs) : m_dialogs(dialogs) { ++m_dialogs.m_openBoxes; }
        ~OpenBox() { --m_dialogs.m_openBoxes; }
        OpenBox(const OpenBox &) = delete;
        OpenBox &operator=(const OpenBox &) = delete;

    private:
        Dialogs &m_dialogs;
    };

private:
    int m_openBoxes = 0;
};

} // namespace nivra
