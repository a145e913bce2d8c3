#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QSvgRenderer>

namespace nivra {

// A framed label that acts as a button, with the three outer styles its window switches
// between as the pointer moves: flat, pressed in, raised.
class FXButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum OuterStyle
    {
        Flat = 0,
        Inset = 1,
        Raised = 2
    };

    FXButton(const QString &caption, QColor face, QWidget *parent = nullptr);

    int bOuterStyle() const { return m_outerStyle; }
    void setBOuterStyle(int style);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QColor m_face;
    int m_outerStyle = Flat;
};

// A three-dimensional frame that tells its window when the pointer moves over it (and not
// over one of the buttons it holds).
class Mh3dFrame : public QFrame
{
    Q_OBJECT

public:
    explicit Mh3dFrame(QWidget *parent = nullptr);

Q_SIGNALS:
    void pointerMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// A picture drawn from one of the window's vector images, kept in proportion.
class FXImage : public QWidget
{
    Q_OBJECT

public:
    FXImage(const QString &resource, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer m_renderer;
};

} // namespace nivra
