#pragma once
// The root of every engine-managed thing, and the handles the game keeps to them.
//
// Lifetimes: the engine owns every Object. Destroy() makes an object destroyed
// at once: from then on every Ref to it tests absent and compares equal to an
// empty Ref. Its memory is freed at the end of the frame, so a hook that is
// running on it may finish. A Ref never dangles: it is checked through the
// engine's object table (slot and generation), not through its pointer.
//
// Threading: main thread only, like everything in platform/.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/enum.h"

namespace platform {

/// Slot and generation in the engine's object table. Index 0 is never used.
struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;
  friend bool operator==(ObjectId, ObjectId) = default;
};

/// The engine's hide flags, a bit set.
enum class HideFlags : int32_t {
  None = 0,
  HideInHierarchy = 1,
  DontSaveInEditor = 4,
  NotEditable = 8,
  DontSaveInBuild = 16,
  DontUnloadUnusedAsset = 32,
  DontSave = 4 + 16 + 32,
  HideAndDontSave = 1 + 4 + 8 + 16 + 32,
};
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(HideFlags, None, HideInHierarchy, DontSaveInEditor, NotEditable, DontSaveInBuild,
                                 DontUnloadUnusedAsset, DontSave, HideAndDontSave)
constexpr HideFlags operator|(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr HideFlags operator&(HideFlags a, HideFlags b) {
  return static_cast<HideFlags>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
/// True when every bit of `bits` is set in `flags`.
constexpr bool HasAllFlags(HideFlags flags, HideFlags bits) { return (flags & bits) == bits; }

/// The not-supported error that the game raises for an unsupported request.
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// Thrown when code reaches through a Ref whose object is absent or destroyed.
class MissingReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

/// Root of every engine-managed object: name, hide flags, a unique id, a destroyed state.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// The object's name.
  virtual const std::string& Name() const { return _name; }
  /// Renames the object.
  virtual void SetName(std::string name) { _name = std::move(name); }
  /// The hide flags.
  HideFlags GetHideFlags() const { return _hideFlags; }
  /// Replaces the hide flags.
  void SetHideFlags(HideFlags flags) { _hideFlags = flags; }
  /// The id in the object table; stays the same for the object's life.
  ObjectId Id() const { return _id; }
  /// True once Destroy has reached the object.
  bool IsDestroyed() const { return _destroyed; }
  /// The class name, for log lines.
  virtual std::string_view TypeName() const;

 protected:
  /// Runs once when the object is destroyed, before references go stale.
  /// Scene objects and components send their notifications from here.
  virtual void OnObjectDestroyed() {}

 private:
  friend void Destroy(Object*, float);
  friend struct ObjectAccess;
  // The small fields first: the frame passes read `_destroyed` and the
  // component flags that follow, and they should share a cache line.
  ObjectId _id;
  HideFlags _hideFlags = HideFlags::None;
  bool _destroyed = false;
  std::string _name;
};

/// Destroys an object now (delay 0) or after `delaySeconds` of game time.
/// A null or already destroyed object is ignored.
void Destroy(Object* object, float delaySeconds = 0.0f);
inline void Destroy(Object& object, float delaySeconds = 0.0f) { Destroy(&object, delaySeconds); }

namespace detail {
/// True while the object with this id exists and is not destroyed.
bool IsAlive(ObjectId id);
[[noreturn]] void ThrowMissingReference(std::string_view typeName);
}  // namespace detail

/// A handle to an engine object of type T. It tests absent once the object is
/// destroyed and compares equal to an empty handle from then on.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : _object(object), _id(object ? object->Id() : ObjectId{}) {}
  Ref(T& object) : Ref(&object) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  /// The object, or null when absent or destroyed.
  T* Get() const { return _object && detail::IsAlive(_id) ? _object : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  /// The object; throws MissingReferenceError when it is absent or destroyed.
  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }
  /// The id the handle was made from (also after destruction).
  ObjectId Id() const { return _id; }

  /// The same object as a U, or an empty handle when it is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  template <class U>
  friend bool operator==(const Ref& a, const Ref<U>& b) {
    return static_cast<const void*>(a.Get()) == static_cast<const void*>(b.Get());
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T& Checked() const {
    T* object = Get();
    if (!object) detail::ThrowMissingReference(typeid(T).name());
    return *object;
  }
  T* _object = nullptr;
  ObjectId _id;
};

/// Engine-managed object that belongs to no scene (the singletons live here).
class DataObject : public Object {};

/// Content the engine owns outside the scene: meshes, materials, textures.
class Asset : public Object {};

namespace detail {
/// Hands a new data object to the engine, which owns it from then on.
Object& AdoptDataObject(std::unique_ptr<Object> object);
/// The live data objects in creation order, for the typed searches below.
/// Calls `visit` on each until it returns true.
void VisitDataObjects(bool (*visit)(Object&, void*), void* context);
}  // namespace detail

/// Creates a data object or an asset of type T, owned by the engine until destroyed.
template <class T, class... Args>
  requires std::is_base_of_v<DataObject, T> || std::is_base_of_v<Asset, T>
T& CreateDataObject(Args&&... args) {
  return static_cast<T&>(detail::AdoptDataObject(std::make_unique<T>(std::forward<Args>(args)...)));
}

/// The first live data object (or asset) of type T or derived, in creation order; null if none.
template <class T>
T* FindDataObject() {
  T* found = nullptr;
  detail::VisitDataObjects(
      [](Object& object, void* context) {
        if (auto* typed = dynamic_cast<T*>(&object)) {
          *static_cast<T**>(context) = typed;
          return true;
        }
        return false;
      },
      &found);
  return found;
}

}  // namespace platform
