#pragma once

#include <QColor>

class QScreen;

namespace orvik {

// Scale factor of each menu size level: Small, Medium, Large.
inline constexpr double kLevels[3] = {0.6, 0.75, 1.0};

// Menu size level 0..2; written by the shell and the runtime, read by everyone.
extern int g_level;
// UI language: 0 German, 1 English, 2 French. Readers clamp it.
extern int g_lang;

inline const QColor kRed{220, 38, 38};
inline const QColor kLine{255, 255, 255, 90};
inline const QColor kLilac{168, 85, 247};
inline const QColor kWhite{255, 255, 255, 230};
inline const QColor kMenuBg{0, 0, 0, 150};

// The screen unit: the screen's height over 1080 (1 without a screen), times the level's factor.
double U(const QScreen* screen);

// g_lang clamped to 0..2.
int langIndex();

} // namespace orvik
