#pragma once
// A small play scene for puzzle tests: difference parts made of cubes on the
// view layers, an effect template, and a probe that counts the puzzle's events.

#include <string>

#include "messaging/EventManager.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "puzzle/Consts.h"
#include "puzzle/DifferentPart.h"
#include "support/TestWorld.h"

namespace testing_support {

/// Counts the puzzle's two events while enabled.
class PuzzleEventProbe final : public platform::Component {
  DUOSCOPE_COMPONENT(PuzzleEventProbe, platform::Component)
 public:
  std::vector<platform::Object*> selected;
  int allFound = 0;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelected(platform::Ref<platform::Object> part) { selected.push_back(part.Get()); }
  void OnAllFound() { ++allFound; }
};

class PuzzleScene : public TestWorld {
 protected:
  PuzzleScene();

  int32_t Layer(const std::string& name) const { return platform::Layers::NameToLayer(name); }
  /// A cube part on `layer` under `parent` (the model root when null).
  Duoscope::DifferentPart& MakePart(const std::string& name, const std::string& layer,
                                    platform::Vector3 position = {}, platform::Transform* parent = nullptr);
  /// The effect copies made so far (objects named like the template).
  std::vector<platform::SceneObject*> Effects() const;
  /// The shader name of a part's renderer's material.
  static std::string ShaderOf(const platform::Component& part);

  platform::SceneObject& model;
  platform::ParticleSystem& effectTemplate;
  PuzzleEventProbe& probe;
};

}  // namespace testing_support
