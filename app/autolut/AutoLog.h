#pragma once

#include "app/autolut/ResultTexts.h"
#include "engine/Tintrel.h"

#include <QString>

// A number for the host's log: fixed notation with a point, whatever the UI language.
QString logNum(double value, int decimals);

// The log line after a card was marked and measured: its white fields, the levels and the page's warnings.
QString markLogLine(const QString& camId, int card, const tintrel::CardSpec& spec, const tintrel::CardMeasure& measure,
                    const tintrel::LevelResult& levels, const QString& warnings);

// The log line of a successful fit.
QString fitLogLine(const tintrel::FitResult& fit, double overall, const RunFacts& facts);
