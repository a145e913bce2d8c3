#pragma once

#include "characterservice.h"
#include "clock.h"
#include "replies.h"
#include "testsupport.h"

#include <QDir>
#include <QJsonObject>
#include <QStringList>

namespace nivra::test {

// The real character service on its silent path with genie loaded, and the requests it
// received, written as "play Read", "speak  What is 7 times 8", "moveTo 10,200", "stop".
class CharacterTrace
{
public:
    // With windows, the figure and its balloon are shown as on a desktop.
    explicit CharacterTrace(Clock &clock, const QString &name = QStringLiteral("genie"),
                            bool windows = false)
        : service(clock, {QDir(shippedAppDir()).filePath(QStringLiteral("characters")), true,
                          QString(), windows}),
          connection(service)
    {
        QObject::connect(&service, &CharacterService::traced, &service,
                         [this](const QJsonObject &record) { take(record); });
        connection.load(name, service.characterFile(name));
        handle = connection.character(name);
    }

    // Only what was asked of the character, not what it reports back.
    void take(const QJsonObject &r)
    {
        const QString call = r.value(QLatin1String("call")).toString();
        if (call == u"Play")
            requests << u"play " + r.value(QLatin1String("animation")).toString();
        else if (call == u"Speak")
            requests << u"speak " + r.value(QLatin1String("text")).toString();
        else if (call == u"MoveTo")
            requests << QStringLiteral("moveTo %1,%2")
                            .arg(r.value(QLatin1String("x")).toInt())
                            .arg(r.value(QLatin1String("y")).toInt());
        else if (call == u"Stop" || call == u"StopAll" || call == u"Show" || call == u"Hide")
            requests << call.at(0).toLower() + call.mid(1);
    }

    QStringList spoken() const
    {
        QStringList texts;
        for (const QString &r : requests) {
            if (r.startsWith(u"speak "))
                texts << r.mid(6);
        }
        return texts;
    }
    QString lastSpoken() const
    {
        const QStringList texts = spoken();
        return texts.isEmpty() ? QString() : texts.last();
    }

    CharacterService service;
    AgentConnection connection;
    CharacterHandle handle;
    QStringList requests;
};

// A reply's steps written as the trace writes the requests.
inline QStringList requestsOf(const QList<ReplyStep> &steps)
{
    QStringList out;
    for (const ReplyStep &s : steps)
        out << (s.kind == ReplyStep::Kind::Play ? QStringLiteral("play ")
                                                : QStringLiteral("speak ")) +
                   s.text;
    return out;
}

} // namespace nivra::test
