#pragma once

// The person in front of the program's real boxes in a test: once a box is open, looks at it,
// then closes it.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace nivra::test {

class BoxPerson : public QTimer
{
public:
    explicit BoxPerson(std::function<void(QWidget *box)> look) : m_look(std::move(look))
    {
        connect(this, &QTimer::timeout, this, [this] {
            if (QWidget *box = QApplication::activeModalWidget()) {
                stop();
                QCoreApplication::processEvents();
                m_look(box);
                box->close();
            }
        });
        start(10);
    }

private:
    std::function<void(QWidget *box)> m_look;
};

} // namespace nivra::test
