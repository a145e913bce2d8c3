#pragma once

#include "characterservice.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QTimer>

namespace nivra {

struct CharacterService::Private
{
    Clock &clock;
    Options options;
    bool audio = false;
    QPointF offset{0, 0};
    qreal scale = 1;
    QList<QRect> obstacles;
    QHash<QString, std::weak_ptr<Character>> characters; // by lower-case name
    QList<AgentConnection *> connections;
    QFile trace;
    QTimer timer;
    bool processing = false;

    Private(Clock &c, Options o) : clock(c), options(std::move(o)) {}
    QList<std::shared_ptr<Character>> live() const;
};

} // namespace nivra
