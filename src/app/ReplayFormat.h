#pragma once
// Replay lines: one JSON object per frame with that frame's whole input
// snapshot, as `duoscope play --record` writes it and `run --replay` reads it.
//
//   {"frame":1,"pointer":[540,1700],"down":true,"held":true,"up":false,
//    "wheel":[0,0],"keys":["LeftAlt"],"touches":[{"fingerId":0,"position":[..],...}]}
//
// Every key but "frame" may be left out (its default is the empty snapshot's).
// Floats are written with 9 significant digits, so they read back exactly.

#include <string>
#include <string_view>

#include "platform/input.h"

namespace app {

/// The line of one frame, without a newline.
std::string EncodeReplayLine(const platform::InputState& state, long frame);
/// The snapshot of one line; `frame` is the number it must carry when it has
/// one. Throws std::invalid_argument saying what is wrong.
platform::InputState DecodeReplayLine(std::string_view line, long frame);

/// Positions and deltas beyond this many pixels are refused as corrupt.
inline constexpr float kMaxReplayCoordinate = 1.0e6f;

}  // namespace app
