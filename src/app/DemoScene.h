#pragma once
// The built-in demo: a toy house on a lawn, made of primitives, with six
// differences of all three kinds (seen by camera 1 only, by camera 2 only,
// and pairs of two versions), the twin-camera rig, a separator bar,
// confetti and a selection effect. Played when no level is given.

namespace app {

/// Builds the demo into the current (empty) scene.
void BuildDemoScene();

}  // namespace app
