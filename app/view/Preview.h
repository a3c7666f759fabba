#pragma once

#include "app/Menu.h"
#include "engine/LutCore.h"

#include <QString>

// The row's LUT as shown and saved: its base LUT (or the identity) with its gain, gamma and saturation, 33 points.
tintrel::Lut3D rowLut(const Row& row);

// Identity of the row's picture: file, picture and rotation; empty without a picture.
QString rowImageKey(const Row& row);
