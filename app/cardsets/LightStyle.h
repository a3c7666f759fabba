#pragma once

#include <QString>

// The style sheet of the light editor windows (card-set list and editor) at the size unit `s`.
QString lightStyle(double s);
