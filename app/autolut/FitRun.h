#pragma once

#include "app/cardsets/CardSets.h"
#include "engine/Tintrel.h"

#include <array>
#include <vector>

// Card numbers (0, 1) that hold a measurement of a card of the set, in ascending order: the fit's cards.
std::vector<int> usedCards(const std::array<bool, 2>& measured, size_t specCount);

// The fit's input for the used cards. It points into `specs` and `measures`, which must outlive it.
tintrel::FitInput fitInputOf(const CardSet& set, const std::vector<tintrel::CardSpec>& specs,
                             const std::vector<int>& used, const std::array<tintrel::CardMeasure, 2>& measures,
                             const std::array<bool, 2>& measured, int correction, double lift, double gain,
                             double factor);

// Per used card and field, the colour in which another camera shows the same field through `refLut`, taken from that
// camera's own measurement of the card; fields it did not measure get none.
void addReferenceColours(tintrel::FitInput& in, const std::vector<int>& used,
                         const std::vector<tintrel::CardSpec>& specs, const tintrel::Lut3D& refLut,
                         const std::array<tintrel::CardMeasure, 2>& refMeasures, const std::array<bool, 2>& refFlags);
