#pragma once
// `duoscope make-level`: a playable level from a glTF model. The model's
// pieces (nodes with meshes) are shared by both views; some get a difference
// whose kind the seed picks and varies: present in one view only, recoloured
// (with a lightness step), swapped for a simple shape, rescaled, or moved.
// The model is scaled to a fixed size and centred on the play screen's
// target, and the rig's distances fit it to both views at the start.
//
// Fair by construction: a piece is chosen only when the ray casts of
// Fairness.h find it shown fairly from the start, and the finished level is
// judged as `validate` judges it; a difference that fails is replaced or
// dropped. The same model, options and seed give the same file, byte for
// byte (own generator, ordered containers, fixed number formatting).

#include <cstdint>
#include <ostream>
#include <string>

#include "app/Fairness.h"

namespace app {

struct MakeLevelOptions {
  std::string model;
  std::string output;
  int differences = 7;
  /// A camera-movement mode's name; empty: OrbitalAroundAxisY.
  std::string mode;
  uint32_t seed = 1;
  FairnessRules rules;
};

inline constexpr int kMaxMadeDifferences = 64;

/// Writes the level (whole or not at all) and says what it made on `out`;
/// 0 done (with a note on `err` when fewer differences pass than asked for),
/// 2 bad input, named with its file.
int MakeLevel(const MakeLevelOptions& options, std::ostream& out, std::ostream& err);

/// What the play screen takes from the level: the rest is as every level has it.
struct PlayScreenOptions {
  std::string mode = "OrbitalAroundAxisY";
  float minDistance = 5.0f;
  float maxDistance = 16.0f;
  float zoom = 0.55f;
};

/// Appends the inclusion of the shared play screen's prefab (light, rig,
/// canvas, confetti, selection effect, event system, scene manager,
/// controller, turning about the object "model") as an element of a level's
/// "objects" array, indented by `indent` spaces.
void WritePlayScreen(std::string& out, const PlayScreenOptions& options, int indent);

}  // namespace app
