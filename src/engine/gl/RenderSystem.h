#pragma once
// The frame's drawing (step 10): cameras by depth, each into its viewport
// rectangle of its target (scissored and cleared), with the renderers,
// the directional light and the particle systems its culling mask takes in;
// depth of field per camera; then the interface canvases over everything,
// images and text in one pre-order walk so later elements lie on top (what
// a later image covers opaquely is left out, the pixels the same).
//
// Depth of field: the camera draws into an offscreen colour + depth pair;
// a quarter-size pass takes the mean colour and circle of confusion,
// coc = clamp(aperture * |d - focus| / d, 0, 1) from the linearised depth d,
// of each 4 x 4 block; a second gathers a disc blur whose radius follows the
// coc; the composite mixes sharp and blurred by each pixel's own coc into
// the camera's viewport.
//
// Every GL call goes through the device; the drawables come from the lists
// their components keep (engine/render/Drawables.h, the particle registry).
// A drawn frame reuses the storage of the last one.
//
// Lifetimes: add it to the world with World::AddSystem; it does not own the
// device, which must outlive it.

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/gl/RenderDevice.h"
#include "engine/ui/TextLayout.h"
#include "platform/particles.h"
#include "platform/render.h"

namespace engine {

struct RenderSettings {
  /// Blur radius at a full circle of confusion, as a fraction of the viewport height.
  float depthOfFieldMaxRadius = 0.012f;
  /// How fast the blur grows with the relative distance from the focus, for
  /// a camera at f/5.6; a camera's own aperture scales it (f/2.8 doubles it).
  float depthOfFieldStrength = 2.5f;
  /// The light that reaches faces turned away from the directional light.
  platform::Color ambient{0.38f, 0.40f, 0.45f, 1.0f};
};

class RenderSystem final : public WorldSystem {
 public:
  explicit RenderSystem(RenderDevice& device, RenderSettings settings = {});

  void Render() override { DrawFrame(); }
  /// Draws the current world's frame into the screen framebuffer (and the
  /// cameras' target textures).
  void DrawFrame();

  /// How many pixels away from a pixel of a screen of this height the
  /// frame's screen-space passes read (the depth of field's widest blur, its
  /// quarter-size taps and their filtering): a band of the screen drawn with
  /// this margin draws its own rows as the whole screen does.
  int ScreenReach(int screenHeight) const {
    return static_cast<int>(std::ceil(_settings.depthOfFieldMaxRadius * static_cast<float>(screenHeight))) + 16;
  }
  RenderSettings& Settings() { return _settings; }
  RenderDevice& Device() { return _device; }

 private:
  using Viewport = GlRect;
  struct Item {
    platform::MeshRenderer* renderer;
    const platform::Mesh* mesh;
    const platform::Material* material;
    int subMesh;
    int queue;
    float distance;
    int order;
  };
  struct Sprite {
    platform::Vector3 position;
    float depth;
    const platform::Particle* particle;
  };
  // An interface element in drawing order: text, or an image with the pixels
  // of the target its quad may cover, those where it samples its sprite's
  // solid colour alone (white or not), and those it covers opaquely.
  struct Element {
    const platform::Text* text = nullptr;
    const platform::Image* image = nullptr;
    const platform::RectTransform* rect = nullptr;
    platform::Rect box;
    GlRect cover;
    GlRect solid;
    bool white = false;
    GlRect opaque;
  };
  struct Frame {
    std::vector<platform::MeshRenderer*> renderers;
    std::vector<platform::ParticleSystem*> particles;
    const platform::Light* light = nullptr;
    float time = 0.0f;
  };

  void CollectScene(Frame& frame);
  // The camera's pixel rectangle on its target's whole (in the target's pixels, so past a band of the
  // screen for a camera outside it); empty (zero-sized) when none of it is on the whole.
  static Viewport ViewportOf(const platform::Camera& camera, const GlTarget& target);
  // The part of a viewport on its target, grown to the viewport's 4 x 4 blocks; empty when none of it is on it.
  static Viewport PartOnTarget(const Viewport& viewport, const GlTarget& target);
  // Whether the screen cameras clear to one colour (given back) in disjoint parts that fill the screen.
  bool CamerasTileTheScreen(const GlTarget& screen, platform::Color& background) const;
  void DrawCamera(platform::Camera& camera, const Frame& frame);
  void DrawScene(platform::Camera& camera, const Frame& frame, const GlTarget& target, const Viewport& viewport,
                 bool clear);
  void DrawParticles(platform::Camera& camera, const Frame& frame, const DrawState& state);
  void DepthOfField(platform::Camera& camera, const Frame& frame, const GlTarget& target, const Viewport& viewport);
  void DrawInterface();
  void DrawText(const platform::Text& text, const platform::RectTransform& rect, const DrawState& state);
  Element ImageElement(const platform::Image& image, const platform::RectTransform& rect, const GlTarget& screen);
  // Draws an image but for the pixels of `hidden`, which an image drawn later covers opaquely.
  void DrawImage(const Element& element, const GlRect& hidden, GlProgram& program, const DrawState& state);
  // Draws over `area` but for `hole`, scissored; over all of it when the two do not meet.
  template <class Draw>
  void DrawAround(const GlRect& area, const GlRect& hole, Draw draw);

  RenderDevice& _device;
  RenderSettings _settings;
  platform::Ref<platform::Material> _particleMaterial;
  std::vector<platform::Particle> _particleBuffer;
  std::vector<SpriteVertex> _vertices;
  Frame _frame;
  std::vector<platform::Camera*> _cameras;
  std::vector<Item> _items;
  std::vector<Sprite> _sprites;
  std::vector<platform::Canvas*> _canvases;
  std::vector<Element> _elements;
  // Looked up once: a name past the short-string size would cost an allocation a frame.
  GlProgram* _dofDownsample = nullptr;
  GlProgram* _dofTiles = nullptr;
  GlProgram* _dofBlur = nullptr;
  GlProgram* _dofComposite = nullptr;
  // This frame's screen clear did the clears of the screen's cameras.
  bool _screenCleared = false;
  uint32_t _screenFramebuffer = 0;
  TextLayout _textLayout;
  std::vector<SpriteVertex> _textVertices;
};

}  // namespace engine
