/*
 * Queues a fixed script on one character (appear, every gesture with its name spoken, a glide, a
 * farewell) and then keeps an event loop turning until the character has carried it all out. The
 * requests only line up; the service's timer performs them while the loop runs.
 */
#include "characterdemo.h"

#include "characterservice.h"
#include "figure.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace nivra {

int runCharacterDemo(CharacterService &service, const QString &name)
{
    AgentConnection agent(service);
    if (!agent.load(name, service.characterFile(name)))
        return 1;
    CharacterHandle character = agent.character(name);
    character.moveTo(420, 260);
    character.show();
    character.speak(QStringLiteral("Hello! I am %1. Here is every move I know.").arg(name));
    const QStringList extras = {QStringLiteral("Blink"), QStringLiteral("LookAround"),
                                QStringLiteral("Breathe")};
    for (const QString &animation : Figure::gestureNames() + extras) {
        character.play(animation);
        // The replacement works on a copy, so play() above still gets the name with its
        // underscores.
        character.speak(QString(animation).replace(u'_', u' '));
    }
    character.speak(QStringLiteral("And now I glide."));
    character.moveTo(700, 320);
    character.moveTo(420, 260);
    character.speak(QStringLiteral("Goodbye!"));
    character.play(QStringLiteral("Wave"));
    character.hide();

    QEventLoop loop;
    QTimer poll;
    // isBusy() turns false once nothing is running and the queue is empty, which ends the loop
    // within one poll, at most about 200 ms late.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!character.isBusy())
            loop.quit();
    });
    poll.start(200);
    loop.exec();
    return 0;
}

} // namespace nivra
