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

// The built-in sets as the program's list, each with an identity of its own as the program gives it.
inline void useSeedSets()
{
    g_cardSets = seedSets();
    for (CardSet& s : g_cardSets)
        s.uid = ++g_cardSetUid;
}
