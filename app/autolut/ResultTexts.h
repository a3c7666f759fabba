#pragma once

#include "app/autolut/ResultPanel.h"
#include "app/cardsets/CardSets.h"
#include "engine/Tintrel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// What the texts of one Auto-LUT run are made of besides the fit result.
struct RunFacts {
    const CardSet* set = nullptr;                          // the run's card set
    const std::vector<tintrel::CardSpec>* specs = nullptr; // the set as the engine read it
    std::vector<int> usedCards;                            // card numbers in the order of the fit's cards
    std::vector<int> orients;                              // measured orientation per used card
    double factor = 1;                                     // brightness factor of the targets shown; 1 with a reference
    bool matched = false; // matched to another camera's colours, not to the card's targets
    QString reference;    // name of that camera
    QString referenceId;  // its camera id
    bool fullColour = false;
    double lift = 0;
    double gain = 100;
    tintrel::LevelResult levels;
    QString partnerId;             // camera id of the linked camera whose brightness was shared; empty = none
    QString partner;               // its name
    double partnerShareFactor = 1; // the factor that camera's own run used
};

// The result table with what it adds up to.
struct ResultTable {
    QList<ResultRow> rows;
    QStringList notUsed; // "field (reason)" of every field that was not measured
    double overall = -1; // mean match of the rated fields; -1 = none rated
    QString headline;
};

// A signed number in the UI locale, rounded half away from zero: "+" before zero and positive values.
QString sgnNum(double value, int decimals);

// One row per field report that names a field of the set, in report order.
ResultTable resultTable(const tintrel::FitResult& fit, const RunFacts& facts);

// The advice lines under the headline.
QStringList summaryLines(const tintrel::FitResult& fit, const ResultTable& table, const RunFacts& facts);
