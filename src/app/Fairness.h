#pragma once
// Whether each difference of a loaded play scene can be found fairly from
// where the level starts, judged by ray casts rather than guessed: a grid of
// primary rays from each of the rig's cameras, one ray for each 4 x 4 pixels
// of a 1080 x 2340 screen's half (270 x 293 rays, each standing for its
// pixels), against the triangles of every drawn mesh. Headless and
// deterministic: no graphics device takes part.
//
// A difference (a part, with its counterpart if it has one) is fair when
//   - a member covers at least FairnessRules::minArea of its camera's view,
//     not hidden behind other pieces nor outside the view;
//   - the depth-of-field blur at its depth leaves it readable: the blur
//     radius, from the circle of confusion the renderer uses (aperture and
//     focus distance of the camera at the start), is at most maxBlurToSize
//     of the piece's on-screen size (the square root of its pixel area);
//   - a counterpart that differs in colour alone (same mesh, same place,
//     other materials without other textures) also differs in CIE L* by at
//     least minLightness, so that players who cannot tell the hues apart
//     still see it.
//
// Threading: main thread only; reads the current world.

#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace app {

class Session;

struct FairnessRules {
  /// The screen the views are judged on, and one ray per kSampleStep pixels a side.
  static constexpr int kScreenWidth = 1080;
  static constexpr int kScreenHeight = 2340;
  static constexpr int kSampleStep = 4;
  /// Of a view's area: 0.05 % of 1080 x 1170 is about 630 pixels, a 25-pixel square.
  double minArea = 0.0005;
  /// CIE L* (0 black to 100 white) between a recolour's two colours: about
  /// the step that reads at a glance without the hue.
  double minLightness = 15.0;
  /// Blur radius over on-screen size above which a piece goes soft: its
  /// outline then smears over a twelfth of it, enough for a small piece to
  /// read as a smudge.
  double maxBlurToSize = 0.04;
  /// The renderer's depth of field (engine::RenderSettings): the blur radius
  /// at a full circle of confusion, of the view's height, and its growth at f/5.6.
  double blurMaxRadius = 0.012;
  double blurStrength = 2.5;
};

/// What one camera's rays hit first, per scene object.
struct ViewCoverage {
  struct Piece {
    int samples = 0;
    double depthSum = 0.0;  // view depths of the samples
  };
  std::map<const platform::SceneObject*, Piece> pieces;
  int columns = 0;
  int rows = 0;
  int Total() const { return columns * rows; }
};

/// Casts the camera's rays against the meshes of `world` that it sees.
ViewCoverage CoverView(const engine::World& world, const platform::Camera& camera);

/// Why `object` is not shown fairly in `camera`'s view (visibility, area and
/// blur), or empty when it is.
std::string ShownUnfairly(const platform::Camera& camera, const ViewCoverage& coverage,
                          const platform::SceneObject& object, const FairnessRules& rules);

/// CIE L* of a colour taken as sRGB.
double Lightness(const platform::Color& color);

struct UnfairDifference {
  /// The part's object path.
  std::string path;
  std::string why;
};

/// Every unfair difference of a session's play scene, after its first frame
/// (the rig then stands where the level starts), in the order of its parts.
/// The screen must be set to FairnessRules' size.
std::vector<UnfairDifference> CheckFairness(Session& session, const FairnessRules& rules);

}  // namespace app
