#pragma once

#include "characterservice.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <deque>
#include <optional>

namespace nivra {

// A bookmark reached in speech, waiting to be raised once the queues have been carried on.
struct PendingBookmark
{
    QString character;
    QPointer<AgentConnection> to;
    int n = 0;
    std::shared_ptr<bool> cutOff; // the speech was stopped before it was raised
};

struct CharacterService::Private
{
    Clock &clock;
    Options options;
    // Whether speech plays on a sound device; asked of the system when first needed, since
    // opening the audio service costs the start of the program time it has no use for yet.
    bool audioOn();
    std::optional<bool> audio;
    // Time only moves when a test moves it: speech is then made as fast as time is asked for.
    bool manualClock = false;
    QPointF offset{0, 0};
    qreal scale = 1;
    QList<QRect> obstacles;
    QList<QRect> keepClear;
    std::function<QList<QRect>()> controlFinder;
    QHash<QString, std::weak_ptr<Character>> characters; // by lower-case name
    QList<AgentConnection *> connections;
    QFile trace;
    QTimer timer;
    bool processing = false;
    std::deque<PendingBookmark> bookmarks;
    std::function<void(const QString &)> faultReporter;
    QSet<QString> faultsTold; // by lower-case name
    bool noneLoadsTold = false;
    quint64 speechOrder = 0; // counts Speak requests, so voices take turns in the order asked

    Private(Clock &c, Options o) : clock(c), options(std::move(o)) {}
    QList<std::shared_ptr<Character>> live() const;
};

} // namespace nivra
