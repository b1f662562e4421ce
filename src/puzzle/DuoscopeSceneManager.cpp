/*
 * Keeps a list of unresolved differences in step with the selection event. Initialize fills the
 * list before the first frame, OnEnable and OnDisable bound the time in which the event is heard,
 * and the handler shrinks the list until an empty one starts the finish. A pair is stored as one
 * part only, so filling and removal both look at a part and its counterpart. Removal depends on
 * the mutual links that Initialize sets up.
 */
#include "puzzle/DuoscopeSceneManager.h"

#include <algorithm>
#include <unordered_set>

#include "input/DuoscopeUIHandler.h"
#include "messaging/EventManager.h"
#include "platform/tween.h"
#include "puzzle/Consts.h"

namespace Duoscope {

using platform::Ref;

DUOSCOPE_DEFINE_COMPONENT(DuoscopeSceneManager)

void DuoscopeSceneManager::Reflect(platform::TypeBuilder<DuoscopeSceneManager>& type) {
  using platform::member::kPrivate;
  type.Field("selectionParticle", &DuoscopeSceneManager::selectionParticle)
      .Field("selectionAnimationDuration", &DuoscopeSceneManager::selectionAnimationDuration)
      .Field("_target", &DuoscopeSceneManager::_target, kPrivate)
      .Field("_differentPartList", &DuoscopeSceneManager::_differentPartList, kPrivate);
}

void DuoscopeSceneManager::OnCreate() { platform::Application::SetTargetFrameRate(60); }

void DuoscopeSceneManager::OnEnable() {
  EventManager::Instance()->StartListening<platform::Object>(
      Consts::Event_OnDifferentPartSelected, MakeListener(this, &DuoscopeSceneManager::OnDifferentPartSelected));
}

void DuoscopeSceneManager::OnDisable() {
  // Names the same event, object and method as OnEnable; change the two together.
  EventManager::Instance()->StopListening<platform::Object>(
      Consts::Event_OnDifferentPartSelected, MakeListener(this, &DuoscopeSceneManager::OnDifferentPartSelected));
}

bool DuoscopeSceneManager::Contains(const DifferentPart* part) const {
  // An entry whose reference is empty also yields null, so a null argument would match it. The
  // event handler passes a counterpart that may be empty.
  if (!part) return false;
  return std::any_of(_differentPartList.begin(), _differentPartList.end(),
                     [&](const Ref<DifferentPart>& entry) { return entry.Get() == part; });
}

void DuoscopeSceneManager::Initialize() {
  if (auto* handler = platform::FindObjectOfType<DuoscopeUIHandler>()) _target = handler->target;
  // Without a target model there is nothing to count.
  if (!_target) return;

  std::vector<DifferentPart*> parts;
  _target->GetSceneObject().GetComponentsInChildren(parts);
  // The listed parts and the counterparts they name, for lookups in constant
  // time: a level may hold many thousands of parts.
  std::unordered_set<const DifferentPart*> listed;
  std::unordered_set<const DifferentPart*> named;
  for (const Ref<DifferentPart>& entry : _differentPartList) {
    if (const DifferentPart* listedPart = entry.Get()) {
      listed.insert(listedPart);
      named.insert(listedPart->counterpart.Get());
    }
  }
  for (DifferentPart* part : parts) {
    // Done before the skip below, because a part left out of the list can still be the one
    // selected.
    part->SetSelectionParticle(selectionParticle);
    part->SetSelectionAnimationDuration(selectionAnimationDuration);
    // One entry per pair, whichever way its link was set in the scene: a part
    // whose counterpart, or a part naming it, is already listed adds nothing.
    const DifferentPart* counterpart = part->counterpart.Get();
    // Say A names B and B names nothing. If A comes first, B is skipped because A named it; if B
    // comes first, A is skipped because its counterpart is listed.
    if (listed.contains(part) || (counterpart && listed.contains(counterpart)) || named.contains(part)) continue;
    _differentPartList.emplace_back(part);
    listed.insert(part);
    named.insert(counterpart);
  }
  for (DifferentPart* part : parts) {
    // In that example B now gets A as its counterpart, so selecting either one leads the handler
    // to the single entry.
    if (DifferentPart* other = part->counterpart.Get()) other->counterpart = part;
  }
}

void DuoscopeSceneManager::OnDifferentPartSelected(Ref<platform::Object> param) {
  DifferentPart* part = param.As<DifferentPart>().Get();
  if (!part) return;
  auto remove = [&](const DifferentPart* entry) {
    std::erase_if(_differentPartList, [&](const Ref<DifferentPart>& listed) { return listed.Get() == entry; });
  };
  if (Contains(part)) {
    remove(part);
  } else if (Contains(part->counterpart.Get())) {
    remove(part->counterpart.Get());
  }
  if (_differentPartList.empty()) {
    EventManager::Instance()->TriggerEvent(Consts::Event_OnAllDifferentPartFound);
    StartFinishAnimation();
  }
}

void DuoscopeSceneManager::StartFinishAnimation() {
  platform::Transform* target = _target.Get();
  if (!target) return;
  using platform::Ease;
  using platform::Speed;
  platform::Tween::Position(*target, platform::Vector3::Zero(), Speed{1.0f}).SetEase(Ease::InOutSine);
  // Starts together with the glide. The endless spin waits for this rotation alone, so it may
  // begin while the model is still moving.
  platform::Tween::LocalRotation(*target, platform::Vector3::Zero(), Speed{90.0f}, platform::RotateMode::Fast)
      .SetEase(Ease::InQuart)
      .OnComplete([model = Ref<platform::Transform>(target)] {
        // The spin never ends: each turn adds another half turn about local y.
        if (!model) return;
        // A half turn of 180 at speed 45 takes 4 seconds. Linear easing keeps the pace even where
        // one loop joins the next.
        platform::Tween::LocalRotation(*model, {0, 180, 0}, Speed{45.0f})
            .SetEase(Ease::Linear)
            .SetLoops(-1, platform::LoopType::Incremental);
      });
}

}  // namespace Duoscope
