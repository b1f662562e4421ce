// A checked plan becomes scene objects: built aside, members set, then put in
// the scene in one step, and only then do the hooks run.

#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Access.h"
#include "engine/level/LevelPlan.h"
#include "platform/postfx.h"

namespace engine::level {
using platform::Component;
using platform::ComponentAccess;
using platform::Object;
using platform::Ref;
using platform::SceneAccess;
using platform::SceneObject;
using platform::Value;

namespace {

// Builds one plan, once: its lists fill up as the build goes on and are never reset for a second
// run. Assets are kept in plan order, because a reference to an asset is an index into these
// lists.
class Builder {
 public:
  // Textures are decoded when the plan is read, so the options are not needed here.
  Builder(const LevelPlan& plan, const std::string& file) : _plan(plan), _file(file) {}

  // Works in two phases. Inside the try block the objects belong only to this builder, so Discard
  // can undo a failure; the steps after it change the layer table and the world. A step that can
  // refuse the plan therefore belongs inside the block.
  LoadedLevel Build() {
    World& world = RequireWorld();
    LoadedLevel loaded;
    try {
      MakeAssets(loaded);
      MakeProfiles();
      size_t objects = 0, components = 0;
      for (const auto& root : _plan.roots) Count(*root, objects, components);
      // Each object gets a transform besides its planned components: 2 objects with 3 components
      // between them make 5 entries in _all but 3 in _components.
      _all.reserve(objects + components);
      _components.reserve(components);
      // Only what an id names is looked up again: the rest is made without a map entry each.
      for (const auto& [id, target] : _plan.ids) {
        // Targets that are assets have no object and are found by index instead.
        if (target.object) _targets.insert(target.object);
      }
      for (const auto& root : _plan.roots) _roots.push_back(MakeObject(*root, nullptr));
      // Members wait until the whole tree exists, because a reference may point to an object or
      // component that is made later than the one holding it.
      for (const Staged& staged : _components) SetMembers(*staged.object, *staged.plan, *staged.component);
    } catch (const LevelError&) {
      Discard();
      throw;
    } catch (const std::exception& error) {
      Discard();
      // Other exceptions, such as one from a member's setter, carry no place, so the last one
      // noted in _where is added. A LevelError passes through unchanged above.
      throw LevelError(_file, _where.Text(), error.what());
    }

    for (size_t i = 0; i < _plan.layers.size(); ++i) {
      platform::Layers::SetLayerName(static_cast<int32_t>(i), _plan.layers[i]);
    }
    for (auto& root : _roots) {
      loaded.roots.emplace_back(root.get());
      // Taken before the move on the next line, which leaves root empty.
      SceneObject& object = *root;
      world.Roots().push_back(std::move(root));
      SceneAccess::ComputeActiveQuietly(object);
    }
    // Three separate passes: every component is registered before the first creation hook runs,
    // and every creation hook has run before the first refresh. Merging the loops would let a hook
    // run while later components are still unknown to the world.
    for (Component* component : _all) world.RegisterComponent(*component);
    for (Component* component : _all) ComponentAccess::Create(*component);
    for (Component* component : _all) {
      // A creation hook may have destroyed this component or another one, and those are not
      // refreshed.
      if (!component->IsDestroyed()) ComponentAccess::Refresh(*component);
    }
    for (const auto& [id, target] : _plan.ids) loaded.byId.emplace(id, Ref<Object>(Resolve(target)));
    return loaded;
  }

 private:
  // Nothing staged reached the scene or got a hook: the objects are simply
  // freed; the assets, which the engine already owns, are destroyed.
  void Discard() {
    _roots.clear();
    for (auto& mesh : _meshes) platform::Destroy(mesh.Get());
    for (auto& material : _materials) platform::Destroy(material.Get());
    for (auto& texture : _textures) platform::Destroy(texture.Get());
    for (auto& profile : _profiles) platform::Destroy(profile.Get());
  }

  // Meshes, textures and materials are added in the plan's order, so that entry i of each list was
  // made from entry i of the plan. Textures must come before materials, which pick theirs by
  // index.
  void MakeAssets(LoadedLevel& loaded) {
    for (const MeshPlan& plan : _plan.meshes) {
      _where = {&plan.path};
      _meshes.emplace_back(&MakeMesh(plan));
    }
    // The pixels are the CPU copy: a device uploads them when it first draws
    // the texture, and without a device (validation, headless runs) they are
    // all there is.
    for (const TexturePlan& plan : _plan.textures) {
      const ImagePlan& image = _plan.images[plan.image];
      // One answer serves both the creation of the texture and Apply, so levels are made exactly
      // when the sampling uses them.
      const bool mipmaps = plan.sampling.mipmaps != platform::MipFilter::None;
      platform::Texture2D& texture = platform::Texture2D::Create(image.pixels->width, image.pixels->height,
                                                                 platform::TextureFormat::RGBA32, mipmaps);
      _textures.emplace_back(&texture);
      // Only the last part of the path becomes the name: "textures/red.png" gives "red.png".
      texture.SetName(std::filesystem::path(image.file).filename().string());
      texture.sampling = plan.sampling;
      texture.SetPixels32(image.pixels->pixels);
      texture.Apply(mipmaps);
    }
    for (const MaterialPlan& plan : _plan.materials) {
      _where = {&plan.path};
      platform::Material& material = platform::Material::Create(plan.shader);
      _materials.emplace_back(&material);
      if (!plan.id.empty()) material.SetName(plan.id);
      for (const auto& [name, value] : plan.floats) material.SetFloat(name, value);
      for (const auto& [name, value] : plan.colors) material.SetColor(name, value);
      for (const auto& [name, value] : plan.vectors) material.SetVector(name, value);
      // One vector packs both settings: (2, 3, 0.5, 0) sets the scale to (2, 3) and the offset to
      // (0.5, 0).
      for (const auto& [name, value] : plan.scaleOffsets) {
        material.SetTextureScale(name, {value.x, value.y});
        material.SetTextureOffset(name, {value.z, value.w});
      }
      // A negative queue means that the plan sets none, and the material keeps the one it has.
      if (plan.renderQueue >= 0) material.SetRenderQueue(plan.renderQueue);
      for (const auto& [property, index] : plan.textures) {
        platform::Texture2D* texture = _textures[index].Get();
        material.SetTexture(property, texture);
        loaded.textures.push_back({Ref<platform::Material>(&material), property, Ref<platform::Texture2D>(texture),
                                   _plan.images[_plan.textures[index].image].file});
      }
    }
  }

  void MakeProfiles() {
    for (const ProfilePlan& plan : _plan.profiles) {
      _where = {&plan.path};
      auto& profile = platform::CreateDataObject<platform::PostProcessProfile>();
      _profiles.emplace_back(&profile);
      profile.SetName(plan.id);
      // A profile without depth of field still takes its place in _profiles, so the indices of
      // later ones hold.
      if (!plan.hasDepthOfField) continue;
      platform::DepthOfField& dof = profile.AddDepthOfField();
      dof.SetEnabled(plan.enabled);
      dof.SetFocusDistance(plan.focusDistance);
      dof.SetAperture(plan.aperture);
      dof.SetFocalLength(plan.focalLength);
    }
  }

  // Returns a mesh that is not yet in _meshes; the caller adds it. Primitives come by name, with
  // the quad as the remaining case, and model meshes are copied from the parsed glTF data.
  platform::Mesh& MakeMesh(const MeshPlan& plan) {
    if (!plan.model) {
      if (plan.primitive == "cube") return platform::Primitives::Cube();
      if (plan.primitive == "sphere") return platform::Primitives::Sphere();
      if (plan.primitive == "cylinder") return platform::Primitives::Cylinder();
      if (plan.primitive == "plane") return platform::Primitives::Plane();
      return platform::Primitives::Quad();
    }
    const GltfModel::Mesh& source = plan.model->meshes[plan.meshIndex];
    platform::Mesh& mesh = platform::Mesh::Create(source.name);
    _meshes.emplace_back(&mesh);  // destroyed with the rest if a setter below throws
    mesh.SetVertices(source.vertices);
    mesh.SetTriangles(source.triangles);
    // A single run needs no sub-mesh list; only a mesh with two or more runs is split.
    if (source.subMeshes.size() > 1) {
      std::vector<platform::Mesh::SubMesh> runs;
      for (const GltfModel::SubMesh& run : source.subMeshes) runs.push_back({run.indexStart, run.indexCount});
      mesh.SetSubMeshes(std::move(runs));
    }
    if (!source.uv.empty()) mesh.SetUv(source.uv);
    if (!source.uv2.empty()) mesh.SetUv2(source.uv2);
    if (!source.colors.empty()) mesh.SetColors(source.colors);
    if (!source.tangents.empty()) mesh.SetTangents(source.tangents);
    // Normals missing from the source are computed from the geometry, so this has to follow the
    // vertices and triangles set above.
    if (source.normals.empty()) {
      mesh.RecalculateNormals();
    } else {
      mesh.SetNormals(source.normals);
    }
    mesh.RecalculateBounds();
    // The caller appends the returned mesh itself. If this temporary entry stayed, the mesh would
    // fill two slots, and a mesh planned at index 2 would land at 3, breaking every reference by
    // index after it.
    _meshes.pop_back();
    return mesh;
  }

  // A component made and attached without a hook, and unknown to the world
  // until the level is committed.
  Component& Attach(SceneObject& owner, std::unique_ptr<Component> component) {
    // This reference outlives the move of the pointer below: the component stays at the same heap
    // address when its ownership passes to the object's list, which is also why _all can hold
    // plain pointers.
    Component& added = *component;
    ComponentAccess::Attach(added, owner);
    // A type test without dynamic_cast, run for every component of a level: the class is final.
    if (&added.GetType() == &platform::Transform::StaticType()) {
      SceneAccess::SetTransform(owner, static_cast<platform::Transform*>(&added));
    }
    ComponentAccess::SetHooks(added, added.GetType().hooks);
    SceneAccess::Components(owner).push_back(std::move(component));
    _all.push_back(&added);
    return added;
  }

  // Makes an object, its components and then its children, depth first. The result owns the whole
  // subtree, so dropping a root frees everything under it. The recursion also sets the order of
  // _all: an object's components come before those of its children, and hooks later run in that
  // order.
  std::unique_ptr<SceneObject> MakeObject(const ObjectPlan& plan, SceneObject* parent) {
    _where = {&plan.path};
    std::unique_ptr<SceneObject> object(SceneAccess::New(plan.name));
    SceneAccess::SetParentPointer(*object, parent);
    object->SetLayer(plan.layer);
    object->SetTag(plan.tag);
    SceneAccess::SetActiveQuietly(*object, plan.active);
    const bool target = _targets.contains(&plan);
    if (target) _objects[&plan] = object.get();
    // One more than planned, for the transform attached next.
    SceneAccess::Components(*object).reserve(plan.components.size() + 1);

    // The transform is attached before the planned components, so it stands first in the object's
    // list.
    auto& transform = static_cast<platform::Transform&>(Attach(*object, std::make_unique<platform::Transform>()));
    transform.SetLocalPosition(plan.position);
    transform.SetLocalRotation(plan.rotation);
    transform.SetLocalScale(plan.scale);

    // Only targets of an id get a list. It holds the planned components without the transform, so
    // its index 0 is the first entry of plan.components.
    std::vector<Component*>* made = target ? &_made[&plan] : nullptr;
    for (const ComponentPlan& component : plan.components) {
      _where = {nullptr, &plan, &component};
      std::unique_ptr<Component> instance = component.type->construct();
      // Set before attaching, so that no hook can run yet.
      if (!component.enabled) instance->SetEnabled(false);
      Component& added = Attach(*object, std::move(instance));
      if (made) made->push_back(&added);
      // Remembered with its plan, so that Build can set the members once all objects exist.
      _components.push_back({&plan, &component, &added});
    }
    SceneAccess::Children(*object).reserve(plan.children.size());
    for (const auto& child : plan.children) {
      SceneAccess::Children(*object).push_back(MakeObject(*child, object.get()));
    }
    return object;
  }

  // Adds to the totals for a whole subtree; the caller starts them at zero.
  static void Count(const ObjectPlan& plan, size_t& objects, size_t& components) {
    ++objects;
    components += plan.components.size();
    for (const auto& child : plan.children) Count(*child, objects, components);
  }

  // Finds what was made for a target. Object, transform and component targets rely on MakeObject
  // having recorded the object, which it does for those in _targets; at() throws for an object
  // that was not recorded. Assets are taken by their index in the plan.
  Object* Resolve(const RefTarget& target) const {
    switch (target.kind) {
      case RefTarget::Kind::Object: return _objects.at(target.object);
      case RefTarget::Kind::Transform: return &_objects.at(target.object)->GetTransform();
      case RefTarget::Kind::Component: return _made.at(target.object)[target.index];
      case RefTarget::Kind::Mesh: return _meshes[target.index].Get();
      case RefTarget::Kind::Material: return _materials[target.index].Get();
      case RefTarget::Kind::Profile: return _profiles[target.index].Get();
    }
    return nullptr;
  }

  // Turns a planned value into one a setter takes, resolving references on the way. Lists are
  // converted item by item, so a list of two references becomes a list of two resolved objects in
  // the same order.
  Value ValueOf(const PlanValue& value) const {
    switch (value.kind) {
      case PlanValue::Kind::Plain: return value.plain;
      case PlanValue::Kind::Ref: return Value(Ref<Object>(Resolve(value.ref)));
      case PlanValue::Kind::List: {
        Value::List list;
        list.reserve(value.items.size());
        for (const PlanValue& item : value.items) list.push_back(ValueOf(item));
        return Value(std::move(list));
      }
    }
    return {};
  }

  void SetMembers(const ObjectPlan& object, const ComponentPlan& plan, Component& component) {
    for (const MemberPlan& member : plan.members) {
      // Noted before the setter runs, so that an exception from it is reported at this member.
      _where = {nullptr, &object, &plan, &member};
      // A setter may refuse a value the reader could not judge (its own range rules).
      member.member->set(component, ValueOf(member.value));
    }
  }

  // Both are references, so the plan and the file name must live as long as the builder.
  const LevelPlan& _plan;
  const std::string& _file;
  // The plan's path of what is being made, for a fault (the plan outlives the build).
  struct Place {
    const std::string* path = nullptr;
    const ObjectPlan* object = nullptr;
    const ComponentPlan* component = nullptr;
    const MemberPlan* member = nullptr;
    std::string Text() const {
      // Tested from the most specific place down: a member's place also holds its object and
      // component, so testing the component first would lose the member's key.
      if (path) return *path;
      if (member) return MemberPath(*object, *component, *member);
      if (component) return ComponentPath(*object, *component);
      return {};
    }
  };
  Place _where;
  std::vector<Ref<platform::Mesh>> _meshes;
  std::vector<Ref<platform::Material>> _materials;
  std::vector<Ref<platform::Texture2D>> _textures;
  std::vector<Ref<platform::PostProcessProfile>> _profiles;
  std::vector<std::unique_ptr<SceneObject>> _roots;
  // The objects ids name, and what was made of them.
  std::unordered_set<const ObjectPlan*> _targets;
  // Filled only for the objects in _targets. The pointers do not own: the objects belong to
  // _roots, directly or through their parents, until they are handed to the world.
  std::unordered_map<const ObjectPlan*, SceneObject*> _objects;
  std::unordered_map<const ObjectPlan*, std::vector<Component*>> _made;
  // A component whose members are still to be set, with the plans that give their values and the
  // path for a fault.
  struct Staged {
    const ObjectPlan* object;
    const ComponentPlan* plan;
    Component* component;
  };
  std::vector<Staged> _components;
  // Every component in creation order (each object's transform first).
  std::vector<Component*> _all;
};

}  // namespace

// A fresh Builder for each call, which lives until Build returns or throws.
LoadedLevel BuildLevel(const LevelPlan& plan, const std::string& file, const LevelOptions&) {
  return Builder(plan, file).Build();
}

}  // namespace engine::level
