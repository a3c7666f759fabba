#pragma once
// The built-in card sets as the program reads them from its resources.

#include "app/cardsets/CardSetFile.h"

#include <QFile>

inline QByteArray seedBytes()
{
    QFile f(QStringLiteral(":/loc/CardSets.seed.json"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::vector<CardSet> seedSets()
{
    return readCardSets(seedBytes()).value_or(std::vector<CardSet>());
}
