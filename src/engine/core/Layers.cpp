/*
 * Translates between layer numbers and names and builds bit masks from names, using a table held
 * per context that starts out with the default names.
 */
#include <array>
#include <string>

#include "engine/core/Context.h"
#include "platform/layers.h"

namespace platform {
namespace {

using LayerTable = std::array<std::string, Layers::kCount>;

LayerTable DefaultTable() {
  LayerTable t;
  t[0] = "Default";
  t[2] = "Ignore Raycast";
  t[5] = "UI";
  t[8] = "Cam1";
  t[9] = "Cam2";
  t[10] = "Hidden";
  return t;
}

struct LayerState {
  LayerTable table = DefaultTable();
};

LayerTable& Table() { return engine::Context::Current().State<LayerState>().table; }

}  // namespace

int32_t Layers::NameToLayer(std::string_view name) {
  // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
  if (name.empty()) return -1;
  const auto& table = Table();
  for (int32_t i = 0; i < kCount; ++i) {
    if (table[i] == name) return i;
  }
  return -1;
}

std::string Layers::LayerToName(int32_t layer) {
  if (layer < 0 || layer >= kCount) return {};
  return Table()[layer];
}

int32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t mask = 0;
  for (std::string_view name : names) {
    const int32_t layer = NameToLayer(name);
    // Unknown names add no bit. With the default table, "UI" and "Cam1" give 1<<5 | 1<<8 = 288.
    if (layer >= 0) mask |= 1u << layer;
  }
  return static_cast<int32_t>(mask);
}

void Layers::SetLayerName(int32_t layer, std::string name) {
  if (layer < 0 || layer >= kCount) return;
  Table()[layer] = std::move(name);
}

void Layers::ResetToDefaults() { Table() = DefaultTable(); }

}  // namespace platform
