#pragma once
// Post-processing profiles: data assets that hold the settings of the effects
// a camera renders through. Only depth of field exists so far.
//
//   PostProcessProfile& profile = CreateDataObject<PostProcessProfile>();
//   profile.AddDepthOfField().SetFocusDistance(10.0f);
//   if (const DepthOfField* dof = profile.GetDepthOfField()) use(dof->FocusDistance());
//
// Lifetimes: the engine owns a profile until it is destroyed; components keep
// it as a Ref. A profile may be shared by several virtual cameras; the
// post-processing extension (platform/vcam.h) writes the focus distance it
// computes into its profile, so a shared profile holds the last one written.
//
// Threading: main thread only.

#include <optional>
#include <string_view>

#include "platform/object.h"

namespace platform {

/// Depth-of-field settings: what is sharp, and how quickly sharpness falls off.
class DepthOfField {
 public:
  /// Whether the effect runs. True by default.
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled) { _enabled = enabled; }
  /// Distance along the camera's forward axis that is sharp, in world units. 10 by default.
  float FocusDistance() const { return _focusDistance; }
  void SetFocusDistance(float distance) { _focusDistance = distance; }
  /// The lens opening as an f-number: smaller blurs more. 5.6 by default.
  float Aperture() const { return _aperture; }
  void SetAperture(float fNumber) { _aperture = fNumber; }
  /// Focal length of the lens in millimetres: longer blurs more. 50 by default.
  float FocalLength() const { return _focalLength; }
  void SetFocalLength(float millimetres) { _focalLength = millimetres; }

 private:
  bool _enabled = true;
  float _focusDistance = 10.0f;
  float _aperture = 5.6f;
  float _focalLength = 50.0f;
};

/// A set of post-processing settings, each optional.
class PostProcessProfile final : public Asset {
 public:
  /// The depth-of-field setting, or null when the profile has none.
  DepthOfField* GetDepthOfField() { return _depthOfField ? &*_depthOfField : nullptr; }
  const DepthOfField* GetDepthOfField() const { return _depthOfField ? &*_depthOfField : nullptr; }
  /// Gives the profile a depth-of-field setting with defaults, or returns the one it has.
  DepthOfField& AddDepthOfField() { return _depthOfField ? *_depthOfField : _depthOfField.emplace(); }
  /// Removes the depth-of-field setting (nothing happens when there is none).
  void RemoveDepthOfField() { _depthOfField.reset(); }

  std::string_view TypeName() const override { return "PostProcessProfile"; }

 private:
  std::optional<DepthOfField> _depthOfField;
};

}  // namespace platform
