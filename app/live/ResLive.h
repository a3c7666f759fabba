#pragma once

#include "app/live/Stopwatch.h"
#include "engine/LutCore.h"
#include "runtime/Beam.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// One running live result: a camera row's moving picture through its LUT.
struct ResLive {
    int row = 0;
    QString cam;     // the row's camera when the live result started
    int request = 0; // id of its "live" request: an answer to an earlier one for the same camera is not its own
    orvik::BeamReceiver receiver;
    std::uint64_t lastSeq = 0;
    std::vector<std::uint8_t> frame;
    Stopwatch startTimer;  // from the start, and again from the pipe's opening
    Stopwatch frameTimer;  // since the last new frame
    bool running = false;  // Kestrane named the pipe and the receiver runs
    bool starting = false; // OBS is still starting: the first frame may take long
    bool hasFrame = false;
    QImage image;       // the newest frame through the row's LUT; null until the first one
    tintrel::Lut3D lut; // the row's LUT with its hand adjustment
    QString lutKey;     // what lut was baked from
};
