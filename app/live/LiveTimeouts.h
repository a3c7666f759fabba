#pragma once
// How long a live picture may keep the operator waiting, in milliseconds: the capture window and the live
// results give up on a camera after these.

#include <QtGlobal>

inline constexpr qint64 kLiveNoPipeMs = 20000;      // Kestrane has not answered with a pipe
inline constexpr qint64 kLiveNoFrameMs = 4000;      // pipe open, no frame yet
inline constexpr qint64 kLiveObsStartingMs = 20000; // pipe open, no frame yet, OBS still starting
inline constexpr qint64 kLiveFrameGapMs = 5000;     // since the last new frame
inline constexpr int kLivePollMs = 66;              // how often the newest frame is looked at

// Whether a started source has waited too long: for its first frame, counted from its start, or for the
// next one, counted from the last.
inline bool liveFramesLate(bool hasFrame, bool starting, qint64 sinceStart, qint64 sinceFrame)
{
    if (hasFrame)
        return sinceFrame > kLiveFrameGapMs;
    return sinceStart > (starting ? kLiveObsStartingMs : kLiveNoFrameMs);
}
