#pragma once

#include "app/cardsets/CardSets.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// The sets of a card-set document, uids 0; nothing when the bytes hold no "cardSets" array. Touches no
// global and no file.
std::optional<std::vector<CardSet>> readCardSets(const QByteArray& bytes);
// The card-set document of `sets`: indented JSON with the version and every key.
QByteArray writeCardSets(const std::vector<CardSet>& sets);

// Set when an unreadable card-set file could not be moved aside: it is not written again in this run.
extern bool g_cardSetsKeepFile;
// Set when a failed save has been reported: later failures in this run are silent.
extern bool g_cardSetsSaveWarned;
// Moves an unreadable card-set file aside; a test stands in for the file system with it.
extern bool (*g_moveCardSetsFile)(const QString& from, const QString& to);

// "CardSets.json" in the data folder, which is created first; empty when there is no data folder.
QString cardSetsPath();
// Replaces g_cardSets by the sets of the document, each with a fresh uid; false, and g_cardSets untouched,
// when the document holds no card sets.
bool parseCardSets(const QByteArray& bytes);
// Reads the card-set file at start; true only when a file was read and parsed. An unreadable file is moved
// aside, with a warning.
bool loadCardSets();
// Writes g_cardSets to the card-set file; the first failure in a run is reported.
void saveCardSets();
