#pragma once

#include "designsurface.h"

#include <QLabel>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <future>

namespace nivra {

// A label the learner presses, releases, clicks and moves the pointer over: the clouds, the
// pictures of the island and the keys of the digit pad.
class PressableLabel : public QLabel
{
    Q_OBJECT

public:
    explicit PressableLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void pressed();
    void released();
    void clicked();
    // The pointer moved over the label (with or without a button held).
    void hovered();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A picture from pics/ drawn smoothly at whatever size its label has; a missing file shows
// nothing.
class PictureLabel : public PressableLabel
{
    Q_OBJECT

public:
    explicit PictureLabel(QWidget *parent = nullptr) : PressableLabel(parent) {}
    void setPictureFile(const QString &file);
    QString pictureFile() const { return m_file; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Scales the picture to target on a thread of its own, unless that is under way already.
    void prepare(QSize target);

    QString m_file;
    std::shared_future<QImage> m_reading; // the whole file being read, until it is first painted
    std::future<QImage> m_preparing;      // the picture being scaled to m_preparingFor
    QSize m_preparingFor;
    QPixmap m_scaled;
    QSize m_scaledFor; // the size m_scaled was made for, even when the file did not read
};

// The feedback under the problem. At rest plain text; with the effect on, a right answer
// gets a short celebration (a gold bounce with sparkles) and "Wrong!" a gentle shake in coral.
class FeedbackLabel : public QWidget
{
    Q_OBJECT

public:
    enum class Mood
    {
        Plain,
        Right,
        Wrong,
        Answer
    };
    explicit FeedbackLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setEffect(int effect, Mood mood);
    int effect() const { return m_effect; }
    bool animating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_effect = 0;
    Mood m_mood = Mood::Plain;
    QTimer m_timer;
    int m_frame = 0;
};

// The picture beside the problem that tells a right answer from a wrong one without reading
// or sound: a smiling sun with a green tick, or a soft cloud with a coral cross. Shows
// nothing for any other mood.
class FeedbackPicture : public QWidget
{
    Q_OBJECT

public:
    explicit FeedbackPicture(QWidget *parent = nullptr);
    void setMood(FeedbackLabel::Mood mood);
    FeedbackLabel::Mood mood() const { return m_mood; }
    // The picture file the mood shows; "" when it shows none.
    static QString pictureFor(FeedbackLabel::Mood mood);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FeedbackLabel::Mood m_mood = FeedbackLabel::Mood::Plain;
};

// Tells a window's return from another window apart from the closing of one of its own
// modal boxes (input and message boxes, file and printer dialogs): under a window manager
// both activate the window again, but only the first is the learner coming back.
class ReturnWatch : public QObject
{
    Q_OBJECT

public:
    explicit ReturnWatch(QWidget *window);
    // The window has just become active: true unless the focus comes from one of its boxes.
    bool takeReturn();

private:
    void focusMoved(QWidget *now);
    bool isOwnBox(const QWidget *window) const;

    QWidget *m_window;
    bool m_fromOwnBox = false;
};

// Screen rectangles of what the learner clicks or types into in the window that has the
// focus: buttons, fields, lists, scroll areas, sliders and the pressable pictures (a control
// inside another counts with it); of a modal box, the whole box.
QList<QRect> activeWindowControls();

// One key of the digit pad: a bevel of BOuterStyle 0 flat, 1 sunk, 2 raised.
class DigitKey : public PressableLabel
{
    Q_OBJECT

public:
    explicit DigitKey(QWidget *parent = nullptr);
    void setLook(int bevel, int foreColor, const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_bevel = 0;
    int m_foreColor = 0;
};

} // namespace nivra
