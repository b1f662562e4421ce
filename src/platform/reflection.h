#pragma once
// The reflection registry: for each component class, its fields and properties
// with typed read and write. One registry serves three users: copying a
// template (the copy takes the serialised members), loading levels (members set
// by name), and the scene queries' component copying (members declared by the
// class itself).
//
// A component class declares itself at the top of its body:
//
//   class Spinner final : public platform::Component {
//     DUOSCOPE_COMPONENT(Spinner, platform::Component)
//    public:
//     float speed = 1;
//     ...
//   };
//
// and in its .cpp file:
//
//   DUOSCOPE_DEFINE_COMPONENT(Spinner)
//   void Spinner::Reflect(platform::TypeBuilder<Spinner>& type) {
//     type.Field("speed", &Spinner::speed);
//   }
//
// Public fields are serialised (set by levels, copied with templates); private
// fields are working state, listed so that component copies see them.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/component.h"
#include "platform/enum.h"
#include "platform/math.h"
#include "platform/object.h"

namespace platform {

/// An enumeration value with its names, so levels and logs can read it.
struct EnumValue {
  int32_t value = 0;
  /// Name of each value, or empty for an enumeration without names.
  std::vector<std::pair<int32_t, std::string_view>> names;
};

/// A type-erased member value.
class Value {
 public:
  using List = std::vector<Value>;
  using Data = std::variant<std::monostate, bool, int32_t, float, std::string, Vector2, Vector3, Vector4,
                            Quaternion, Color, Rect, EnumValue, Ref<Object>, List>;

  Value() = default;
  template <class V>
    requires std::is_constructible_v<Data, V&&>
  Value(V&& value) : _data(std::forward<V>(value)) {}

  const Data& GetData() const { return _data; }
  template <class V>
  bool Is() const {
    return std::holds_alternative<V>(_data);
  }
  /// The held value; throws std::bad_variant_access on a kind mismatch.
  template <class V>
  const V& As() const {
    return std::get<V>(_data);
  }

 private:
  Data _data;
};

/// The kind of a member's value, for levels and tools.
enum class ValueKind : int32_t { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Rect, Enum, ObjectRef, List };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(ValueKind, Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color,
                                 Rect, Enum, ObjectRef, List)

enum class MemberKind : int32_t { Field, Property };
DUOSCOPE_ENUM_NAMES_AT_NAMESPACE(MemberKind, Field, Property)

/// Member flags given at registration.
namespace member {
inline constexpr uint32_t kPrivate = 1u << 0;     ///< not public (working state)
inline constexpr uint32_t kObsolete = 1u << 1;    ///< marked obsolete: copies skip it
inline constexpr uint32_t kSerialized = 1u << 2;  ///< copied with templates although private
}  // namespace member

class TypeInfo;

/// One field or property of a class.
struct MemberInfo {
  std::string name;
  const TypeInfo* declaringType = nullptr;
  MemberKind kind = MemberKind::Field;
  ValueKind valueKind = ValueKind::Int;
  bool isPublic = true;
  bool writable = true;
  bool obsolete = false;
  bool serialized = true;
  /// For ObjectRef members (and lists of them): whether an object fits.
  bool (*accepts)(const Object&) = nullptr;
  /// For Enum members: the named values.
  std::vector<std::pair<int32_t, std::string_view>> enumNames;
  /// For List members: the element kind.
  ValueKind elementKind = ValueKind::Int;
  std::function<Value(const Object&)> get;
  /// Empty for read-only members. Throws std::invalid_argument when the value
  /// does not fit the member.
  std::function<void(Object&, const Value&)> set;
};

/// Runs one hook of a component whose class is known.
using HookCall = void (*)(Component&);

/// The reflection record of a component class.
class TypeInfo {
 public:
  std::string name;
  const TypeInfo* base = nullptr;
  /// Members declared by this class itself, in declaration order.
  std::vector<MemberInfo> members;
  /// Hooks the class (or a base) overrides.
  HookMask hooks = 0;
  /// The per-frame hooks called as members of this class, so that the compiler
  /// can bind them without the component's vtable (it can for final classes).
  /// Null for a hook the class does not override or cannot reach.
  HookCall physicsStepCall = nullptr;
  HookCall frameCall = nullptr;
  HookCall afterFrameCall = nullptr;
  /// Makes a new instance with construction defaults; empty for abstract classes.
  std::function<std::unique_ptr<Component>()> construct;
  /// Whether an object is an instance of this class or a derived one.
  bool (*isInstance)(const Object&) = nullptr;

  /// True for this class and every class derived from it.
  bool IsSameOrSubclassOf(const TypeInfo& other) const;
  /// A member by name, searching this class first, then its bases.
  const MemberInfo* FindMember(std::string_view memberName) const;
};

/// Every registered component class, for levels (by name) and tools.
class TypeRegistry {
 public:
  /// Registers a class (registering twice is harmless).
  static void Add(const TypeInfo& type);
  /// A class by its name, or null.
  static const TypeInfo* Find(std::string_view name);
  static std::span<const TypeInfo* const> All();
};

namespace detail {

template <class V>
struct ValueTraits;

#define DUOSCOPE_DETAIL_PLAIN_VALUE(CppType, Kind)                                         \
  template <>                                                                              \
  struct ValueTraits<CppType> {                                                            \
    static constexpr ValueKind kKind = ValueKind::Kind;                                    \
    static Value ToValue(const CppType& v) { return Value(v); }                            \
    static CppType FromValue(const Value& v) { return ExpectKind<CppType>(v, #Kind); }     \
  };

template <class V>
V ExpectKind(const Value& value, const char* kindName) {
  if (!value.Is<V>()) throw std::invalid_argument(std::string("expected a value of kind ") + kindName);
  return value.As<V>();
}

DUOSCOPE_DETAIL_PLAIN_VALUE(bool, Bool)
DUOSCOPE_DETAIL_PLAIN_VALUE(float, Float)
DUOSCOPE_DETAIL_PLAIN_VALUE(std::string, String)
DUOSCOPE_DETAIL_PLAIN_VALUE(Vector2, Vector2)
DUOSCOPE_DETAIL_PLAIN_VALUE(Vector3, Vector3)
DUOSCOPE_DETAIL_PLAIN_VALUE(Vector4, Vector4)
DUOSCOPE_DETAIL_PLAIN_VALUE(Quaternion, Quaternion)
DUOSCOPE_DETAIL_PLAIN_VALUE(Color, Color)
DUOSCOPE_DETAIL_PLAIN_VALUE(Rect, Rect)
#undef DUOSCOPE_DETAIL_PLAIN_VALUE

template <>
struct ValueTraits<int32_t> {
  static constexpr ValueKind kKind = ValueKind::Int;
  static Value ToValue(int32_t v) { return Value(v); }
  static int32_t FromValue(const Value& v) { return ExpectKind<int32_t>(v, "Int"); }
};

template <class E>
  requires std::is_enum_v<E>
struct ValueTraits<E> {
  static constexpr ValueKind kKind = ValueKind::Enum;
  static std::vector<std::pair<int32_t, std::string_view>> Names() {
    std::vector<std::pair<int32_t, std::string_view>> names;
    if constexpr (NamedEnum<E>) {
      for (const auto& entry : EnumEntries(E{})) names.emplace_back(static_cast<int32_t>(entry.value), entry.name);
    }
    return names;
  }
  static Value ToValue(E v) { return Value(EnumValue{static_cast<int32_t>(v), Names()}); }
  static E FromValue(const Value& v) {
    if (v.Is<int32_t>()) return static_cast<E>(v.As<int32_t>());
    return static_cast<E>(ExpectKind<EnumValue>(v, "Enum").value);
  }
};

template <class T>
struct ValueTraits<Ref<T>> {
  static constexpr ValueKind kKind = ValueKind::ObjectRef;
  static bool Accepts(const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; }
  static Value ToValue(const Ref<T>& v) { return Value(Ref<Object>(v.Get())); }
  static Ref<T> FromValue(const Value& v) {
    if (v.Is<std::monostate>()) return {};
    Object* object = ExpectKind<Ref<Object>>(v, "ObjectRef").Get();
    if (!object) return {};
    T* typed = dynamic_cast<T*>(object);
    if (!typed) throw std::invalid_argument("the object " + object->Name() + " is not of the member's type");
    return Ref<T>(typed);
  }
};

template <class E>
struct ValueTraits<std::vector<E>> {
  static constexpr ValueKind kKind = ValueKind::List;
  static Value ToValue(const std::vector<E>& list) {
    Value::List values;
    values.reserve(list.size());
    for (const auto& element : list) values.push_back(ValueTraits<E>::ToValue(element));
    return Value(std::move(values));
  }
  static std::vector<E> FromValue(const Value& v) {
    std::vector<E> list;
    if (v.Is<std::monostate>()) return list;
    for (const auto& element : ExpectKind<Value::List>(v, "List")) list.push_back(ValueTraits<E>::FromValue(element));
    return list;
  }
};

template <class V>
void DescribeValue(MemberInfo& member) {
  using Traits = ValueTraits<V>;
  member.valueKind = Traits::kKind;
  if constexpr (Traits::kKind == ValueKind::Enum) member.enumNames = Traits::Names();
  if constexpr (requires(const Object& o) { Traits::Accepts(o); }) member.accepts = &Traits::Accepts;
  if constexpr (Traits::kKind == ValueKind::List) {
    using Element = typename V::value_type;
    member.elementKind = ValueTraits<Element>::kKind;
    if constexpr (ValueTraits<Element>::kKind == ValueKind::Enum) member.enumNames = ValueTraits<Element>::Names();
    if constexpr (requires(const Object& o) { ValueTraits<Element>::Accepts(o); })
      member.accepts = &ValueTraits<Element>::Accepts;
  }
}

/// Whether a class overrides a hook: the member pointer found by lookup has
/// the root class's type only when nobody redeclared the hook. A hook made
/// private by an intermediate class is out of reach and counts as overridden.
#define DUOSCOPE_DETAIL_HOOK_BIT(Self, Hook, Signature, Bit)                \
  if constexpr (!requires { &Self::Hook; }) {                               \
    mask |= (Bit);                                                          \
  } else if constexpr (!std::is_same_v<decltype(&Self::Hook), Signature>) { \
    mask |= (Bit);                                                          \
  }

}  // namespace detail

/// Fills the TypeInfo of class T; given to T::Reflect.
template <class T>
class TypeBuilder {
 public:
  /// Builds the record of T (run once, by DUOSCOPE_DEFINE_COMPONENT).
  static TypeInfo Build(std::string_view name) {
    TypeInfo info;
    TypeBuilder builder(info);
    info.name = std::string(name);
    if constexpr (!std::is_same_v<T, typename T::ReflectedBase>) info.base = &T::ReflectedBase::StaticType();
    info.hooks = T::template DeclaredHooks<T>() | (info.base ? info.base->hooks : 0u);
    // A hook that T cannot name (made private by a base) keeps no call here.
    if constexpr (requires(T& t) { t.OnPhysicsStep(); }) {
      if (info.hooks & hooks::kPhysicsStep) {
        info.physicsStepCall = [](Component& c) { static_cast<T&>(c).OnPhysicsStep(); };
      }
    }
    if constexpr (requires(T& t) { t.OnFrame(); }) {
      if (info.hooks & hooks::kFrame) info.frameCall = [](Component& c) { static_cast<T&>(c).OnFrame(); };
    }
    if constexpr (requires(T& t) { t.OnAfterFrame(); }) {
      if (info.hooks & hooks::kAfterFrame) {
        info.afterFrameCall = [](Component& c) { static_cast<T&>(c).OnAfterFrame(); };
      }
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info.construct = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    info.isInstance = [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; };
    T::Reflect(builder);
    for (auto& member : info.members) member.declaringType = nullptr;  // fixed up by the registry
    return info;
  }

  /// A field read and written directly.
  template <class V>
  TypeBuilder& Field(std::string name, V T::*field, uint32_t flags = 0) {
    MemberInfo& member = Add(std::move(name), MemberKind::Field, flags);
    detail::DescribeValue<V>(member);
    member.get = [field](const Object& o) { return detail::ValueTraits<V>::ToValue(static_cast<const T&>(o).*field); };
    member.set = [field](Object& o, const Value& v) { static_cast<T&>(o).*field = detail::ValueTraits<V>::FromValue(v); };
    return *this;
  }

  /// A property with a getter and an optional setter (null: read-only).
  template <class Getter, class V>
  TypeBuilder& Property(std::string name, Getter getter, void (T::*setter)(V), uint32_t flags = 0) {
    using Plain = std::remove_cvref_t<V>;
    MemberInfo& member = Add(std::move(name), MemberKind::Property, flags);
    detail::DescribeValue<Plain>(member);
    member.serialized = (flags & member::kSerialized) != 0;
    member.get = [getter](const Object& o) { return detail::ValueTraits<Plain>::ToValue((static_cast<const T&>(o).*getter)()); };
    if (setter) {
      member.set = [setter](Object& o, const Value& v) { (static_cast<T&>(o).*setter)(detail::ValueTraits<Plain>::FromValue(v)); };
    } else {
      member.writable = false;
    }
    return *this;
  }

  /// A read-only property.
  template <class Getter>
  TypeBuilder& ReadOnlyProperty(std::string name, Getter getter, uint32_t flags = 0) {
    using Plain = std::remove_cvref_t<decltype((std::declval<const T&>().*getter)())>;
    MemberInfo& member = Add(std::move(name), MemberKind::Property, flags);
    detail::DescribeValue<Plain>(member);
    member.serialized = false;
    member.writable = false;
    member.get = [getter](const Object& o) { return detail::ValueTraits<Plain>::ToValue((static_cast<const T&>(o).*getter)()); };
    return *this;
  }

 private:
  explicit TypeBuilder(TypeInfo& info) : _info(info) {}
  MemberInfo& Add(std::string name, MemberKind kind, uint32_t flags) {
    MemberInfo& member = _info.members.emplace_back();
    member.name = std::move(name);
    member.kind = kind;
    member.isPublic = (flags & member::kPrivate) == 0;
    member.obsolete = (flags & member::kObsolete) != 0;
    member.serialized = member.isPublic || (flags & member::kSerialized) != 0;
    return member;
  }
  TypeInfo& _info;
};

}  // namespace platform

/// Declares a component class to the reflection registry. Place it first in
/// the class body; it leaves the access at private.
#define DUOSCOPE_COMPONENT(Type, BaseType)                                                                          \
 public:                                                                                                           \
  using ReflectedType = Type;                                                                                      \
  using ReflectedBase = BaseType;                                                                                  \
  static const ::platform::TypeInfo& StaticType();                                                                 \
  const ::platform::TypeInfo& GetType() const override { return StaticType(); }                                    \
  std::string_view TypeName() const override { return #Type; }                                                     \
                                                                                                                   \
 private:                                                                                                          \
  friend class ::platform::TypeBuilder<Type>;                                                                      \
  static void Reflect(::platform::TypeBuilder<Type>& type);                                                        \
  template <class Self>                                                                                            \
  static constexpr ::platform::HookMask DeclaredHooks() {                                                          \
    using Root = ::platform::Component;                                                                            \
    ::platform::HookMask mask = 0;                                                                                 \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnPhysicsStep, void (Root::*)(), ::platform::hooks::kPhysicsStep)               \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnFrame, void (Root::*)(), ::platform::hooks::kFrame)                           \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnAfterFrame, void (Root::*)(), ::platform::hooks::kAfterFrame)                 \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnTriggerEnter, void (Root::*)(::platform::Collider&),                          \
                             ::platform::hooks::kTriggerEnter)                                                     \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnTriggerStay, void (Root::*)(::platform::Collider&),                           \
                             ::platform::hooks::kTriggerStay)                                                      \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnTriggerExit, void (Root::*)(::platform::Collider&),                           \
                             ::platform::hooks::kTriggerExit)                                                      \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnPointerPress, void (Root::*)(), ::platform::hooks::kPointerPress)             \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnPointerDrag, void (Root::*)(), ::platform::hooks::kPointerDrag)               \
    DUOSCOPE_DETAIL_HOOK_BIT(Self, OnPointerRelease, void (Root::*)(), ::platform::hooks::kPointerRelease)         \
    return mask;                                                                                                   \
  }

/// Defines the reflection record of a component class; place it in its .cpp.
#define DUOSCOPE_DEFINE_COMPONENT(Type)                                                     \
  const ::platform::TypeInfo& Type::StaticType() {                                         \
    static const ::platform::TypeInfo& info = ::platform::detail::RegisterType(            \
        ::platform::TypeBuilder<Type>::Build(#Type));                                     \
    return info;                                                                           \
  }

namespace platform::detail {
/// Stores a built record for the life of the process and adds it to the registry.
const TypeInfo& RegisterType(TypeInfo info);
}  // namespace platform::detail
