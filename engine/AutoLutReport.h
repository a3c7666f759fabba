#pragma once

// How the Auto-LUT fit reads its input and judges its result field by field; internal to the engine.

#include "engine/AutoLutModel.h"
#include "engine/Tintrel.h"

#include <array>
#include <cstddef>
#include <vector>

namespace tintrel::fit {

using Reference = std::array<double, 3>;

bool isExcluded(const FitInput& in, std::size_t card);
// The reference colour of a field, or null when the input gives none for it.
const Reference* referenceOf(const FitInput& in, std::size_t card, std::size_t field);
bool isOutlier(const NeutralCheck& check, std::size_t card, std::size_t field);
// The chroma a colour field aims at without reference colour: the card's target times the brightness factor.
void scaledTargetChroma(const FieldSpec& spec, const FitInput& in, double t[2]);

// hueMean, hueStd and hueRotated from the colour entries of the fit.
void hueStatistics(const std::vector<ColourEntry>& entries, FitResult& res);
// Sends one measured field through the LUT and judges it by the rule for its kind; fills the report's values and pass.
void evaluateField(const FitInput& in, const FieldSpec& spec, const FieldMeasure& fm, const Reference* ref,
                   const Lut3D& lut, FieldReport& rep);
// One report per field of every card, and the statistics over the counted ones.
void reportFields(const FitInput& in, const NeutralCheck& check, FitResult& res);

} // namespace tintrel::fit
