#pragma once
// Utils: small queries about the scene and the pointer, the layer operation,
// and a few list and component helpers.
//
// Shared state: one pointer event record, made at the first pointer test and
// bound to the event system current then (each test still ray-casts through
// whatever event system is current), and `rnd`, the generator behind Shuffle.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace Duoscope {

class Utils {
 public:
  /// Puts `target` and every descendant, inactive ones included, on `layer`,
  /// a node before its children. An absent or destroyed target does nothing.
  static void SetLayerRecursively(platform::SceneObject* target, int32_t layer);

  /// Whether an interface element lies under the pointer: any element when
  /// `targetObject` is absent (or destroyed), else `targetObject` itself or,
  /// with `includeChild`, any object below it. False when no event system
  /// is current.
  static bool IsPointerOverUIObject(const platform::SceneObject* targetObject, bool includeChild);
  /// Whether an interface element carrying `tag` lies under the pointer.
  /// False when no event system is current.
  static bool IsPointerOverUIObjectWithTag(std::string_view tag);

  /// Fisher-Yates from the end: draws exactly count - 1 numbers from `rnd`
  /// (none for 0 or 1 elements).
  template <class E>
  static void Shuffle(std::vector<E>& list) {
    int n = static_cast<int>(list.size());
    while (n > 1) {
      const int k = rnd.Next(0, n);
      --n;
      std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
  }

  /// A scene object's names from its root, joined by '/', as content faults name it.
  static std::string PathOf(const platform::SceneObject& object);

  /// b - e <= a <= b + e with e the engine's float epsilon: exact equality
  /// for values away from zero.
  static bool IsEqual(float a, float b);

  /// Copies onto `comp` the members that `other`'s exact class declares itself:
  /// first the writable properties not marked obsolete (a failing one is
  /// logged with its message and skipped), then every field. Gives `comp` as
  /// a T; null, with nothing copied, when the two exact classes differ.
  template <class T>
  static T* GetCopyOf(platform::Component& comp, const T& other) {
    if (!CopyDeclaredMembers(comp, other)) return nullptr;
    return dynamic_cast<T*>(&comp);
  }

  /// Adds a new T to `go` and copies `toAdd` onto it. When `toAdd`'s exact
  /// class is not T itself the new component keeps its defaults and the
  /// result is null.
  template <class T>
  static T* AddComponent(platform::SceneObject& go, const T& toAdd) {
    T& added = go.AddComponent<T>();
    return GetCopyOf<T>(added, toAdd);
  }

  /// Whether `point` lies inside `collider`: a ray from the point toward the
  /// collider's bounds centre, up to castMaxDistance on the default query
  /// layers, does not hit it. False for an absent collider; true when the
  /// collider is farther away than castMaxDistance.
  static bool IsPointInsideCollider(const platform::Vector3& point, const platform::Collider* collider,
                                    float castMaxDistance);

  /// size.y * size.z of the mesh's own bounds (the object's scale does not
  /// enter); 0 for an absent mesh.
  static float GetYZAreaOfMesh(const platform::Mesh* mesh);

  /// Whether the point lies strictly inside the main camera's view rectangle
  /// and in front of it. False when there is no main camera.
  static bool IsPointVisibleFromMainCamera(const platform::Vector3& targetPoint);

  /// The generator behind Shuffle, seeded from the clock.
  static inline platform::SeededRandom rnd = platform::SeededRandom::FromTime();

 private:
  /// Whether an object below `parent` (not `parent` itself) is `target`, depth first.
  static bool IncludeChild(const platform::Transform& parent, const platform::SceneObject* target);
  /// The elements under the pointer, topmost first; false without an event system.
  static bool RaycastUnderPointer(std::vector<platform::RaycastResult>& results);
  /// The copy behind GetCopyOf; false when the exact classes differ.
  static bool CopyDeclaredMembers(platform::Component& comp, const platform::Component& other);
};

}  // namespace Duoscope
