#pragma once
// The layer table: 32 named slots. Layer numbers are project data; code looks
// them up by name at run time.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

/// The current engine context's layer table.
struct Layers {
  static constexpr int32_t kCount = 32;
  static constexpr int32_t kDefault = 0;
  static constexpr int32_t kIgnoreRaycast = 2;
  /// Every layer except the ignore-ray-cast layer.
  static constexpr int32_t kDefaultQueryMask = ~(1 << kIgnoreRaycast);

  /// The number of a named layer, or -1 when no layer has that name.
  static int32_t NameToLayer(std::string_view name);
  /// The name of a layer number; empty for an unnamed or out-of-range number.
  static std::string LayerToName(int32_t layer);
  /// The mask with the bits of the named layers; unknown names add nothing.
  static int32_t GetMask(std::initializer_list<std::string_view> names);
  /// Names a slot (an empty name frees it). Out-of-range numbers are ignored.
  static void SetLayerName(int32_t layer, std::string name);
  /// Restores the default table: "Default" 0, "Ignore Raycast" 2, "UI" 5,
  /// and the view layers "Cam1" 8, "Cam2" 9, "Hidden" 10.
  static void ResetToDefaults();
};

}  // namespace platform
