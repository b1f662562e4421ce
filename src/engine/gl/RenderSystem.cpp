#include "engine/gl/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/particles/ParticleRegistry.h"
#include "engine/render/Drawables.h"
#include "engine/render/ShaderDeclarations.h"
#include "engine/ui/Font.h"
#include "engine/ui/GlyphAtlas.h"
#include "platform/ui.h"

namespace engine {
namespace {

using platform::Camera;
using platform::Matrix4x4;
using platform::Vector3;
using BlendMode = platform::Shader::BlendMode;

constexpr int kTransparentFrom = 2500;  // queues from here draw after opaque, back to front

constexpr GlPipeline kScene{.depthTest = true, .cullBackFaces = true};
constexpr GlPipeline kSprites{.depthTest = true, .cullBackFaces = false};
constexpr GlPipeline kFlat{.depthTest = false, .cullBackFaces = false};

}  // namespace

RenderSystem::RenderSystem(RenderDevice& device, RenderSettings settings) : _device(device), _settings(settings) {}

void RenderSystem::CollectScene(Frame& frame) {
  frame.renderers.clear();
  frame.particles.clear();
  frame.light = nullptr;
  frame.time = 0.0f;
  const World* world = World::Current();
  if (!world) return;
  frame.time = static_cast<float>(world->TimeSinceStart());
  MeshRenderers().ForEach([&](platform::MeshRenderer& renderer) {
    if (renderer.IsActiveAndEnabled()) frame.renderers.push_back(&renderer);
  });
  ParticleSystems().ForEach([&](platform::ParticleSystem& particles) {
    if (particles.IsActiveAndEnabled()) frame.particles.push_back(&particles);
  });
  Lights().ForEach([&](platform::Light& light) {
    if (!frame.light && light.IsActiveAndEnabled() && light.type == platform::Light::Type::Directional) {
      frame.light = &light;
    }
  });
}

void RenderSystem::DrawFrame() {
  _device.CollectGarbage();
  CollectScene(_frame);

  const GlTarget screen = _device.TargetOf(nullptr);
  Camera::AllCamerasByDepth(_cameras);
  _device.BeginPass(screen, {0, 0, screen.width, screen.height}, false);
  // Screen pixels no camera covers show black, as on a device. When the
  // cameras tile the screen and clear to one colour, one clear of the whole
  // does all of theirs: a clear of a scissored part costs a full draw.
  platform::Color background = platform::Color::Black();
  _screenCleared = CamerasTileTheScreen(screen, background);
  _device.Clear(&background, true);
  _screenFramebuffer = screen.framebuffer;

  for (Camera* camera : _cameras) DrawCamera(*camera, _frame);
  DrawInterface();
  _device.EndFrame();
}

RenderSystem::Viewport RenderSystem::ViewportOf(const Camera& camera, const GlTarget& target) {
  const platform::Rect pixels = camera.PixelRect();
  // Clamped to the whole screen, then moved onto the target (a band of the screen may hold only part of it).
  const GlRect whole = target.Whole();
  const int x0 = std::clamp(static_cast<int>(std::lround(pixels.x)), 0, whole.width);
  const int y0 = std::clamp(static_cast<int>(std::lround(pixels.y)), 0, whole.height);
  const int x1 = std::clamp(static_cast<int>(std::lround(pixels.x + pixels.width)), 0, whole.width);
  const int y1 = std::clamp(static_cast<int>(std::lround(pixels.y + pixels.height)), 0, whole.height);
  if (x1 <= x0 || y1 <= y0) return {};
  return {whole.x + x0, whole.y + y0, x1 - x0, y1 - y0};
}

bool RenderSystem::CamerasTileTheScreen(const GlTarget& screen, platform::Color& background) const {
  long covered = 0;
  bool first = true;
  platform::Color shared;
  for (size_t i = 0; i < _cameras.size(); ++i) {
    const Camera& camera = *_cameras[i];
    if (camera.TargetTexture().Get()) continue;
    const Viewport a = ViewportOf(camera, screen);
    if (a.width == 0) continue;
    if (camera.GetClearFlags() != Camera::ClearFlags::SolidColor) return false;
    const platform::Color colour = camera.BackgroundColor();
    if (!first && !(colour.r == shared.r && colour.g == shared.g && colour.b == shared.b && colour.a == shared.a)) {
      return false;
    }
    first = false;
    shared = colour;
    // No camera may draw where a later one clears.
    for (size_t j = 0; j < i; ++j) {
      if (_cameras[j]->TargetTexture().Get()) continue;
      const Viewport b = ViewportOf(*_cameras[j], screen);
      if (b.width > 0 && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height) {
        return false;
      }
    }
    covered += static_cast<long>(a.width) * a.height;
  }
  const GlRect whole = screen.Whole();
  if (first || covered != static_cast<long>(whole.width) * whole.height) return false;
  background = shared;
  return true;
}

void RenderSystem::DrawCamera(Camera& camera, const Frame& frame) {
  const GlTarget target = _device.TargetOf(camera.TargetTexture().Get());
  const Viewport viewport = ViewportOf(camera, target);
  if (viewport.width == 0 || PartOnTarget(viewport, target).width == 0) return;
  if (camera.DepthOfFieldEnabled()) {
    DepthOfField(camera, frame, target, viewport);
  } else {
    DrawScene(camera, frame, target, viewport, true);
  }
}

void RenderSystem::DrawScene(Camera& camera, const Frame& frame, const GlTarget& target, const Viewport& viewport,
                             bool clear) {
  _device.BeginPass(target, viewport, true);
  if (clear && !(_screenCleared && target.framebuffer == _screenFramebuffer)) {
    const Camera::ClearFlags flags = camera.GetClearFlags();
    const platform::Color background = camera.BackgroundColor();
    _device.Clear(flags == Camera::ClearFlags::SolidColor ? &background : nullptr,
                  flags != Camera::ClearFlags::Nothing);
  }

  DrawState state;
  state.viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
  state.cameraPosition = camera.GetTransform().Position();
  state.time = frame.time;
  state.ambient = platform::Color::White();
  if (frame.light) {
    state.lightDirection = frame.light->Direction().Normalized();
    const platform::Color color = frame.light->color;
    state.lightColor = {color.r * frame.light->intensity, color.g * frame.light->intensity,
                        color.b * frame.light->intensity, 1.0f};
    state.ambient = _settings.ambient;
  }

  std::vector<Item>& items = _items;
  items.clear();
  const Vector3 forward = camera.Forward();
  for (platform::MeshRenderer* renderer : frame.renderers) {
    if (!camera.Sees(renderer->GetSceneObject())) continue;
    const platform::MeshFilter* filter = renderer->GetComponent<platform::MeshFilter>();
    const platform::Mesh* mesh = filter ? filter->SharedMesh() : nullptr;
    if (!mesh || !renderer->SharedMaterial()) continue;
    const float distance = Vector3::Dot(renderer->GetTransform().Position() - state.cameraPosition, forward);
    const int subMeshes = mesh->SubMeshCount();
    if (subMeshes == 1) {
      const platform::Material* material = renderer->SharedMaterial();
      items.push_back({renderer, mesh, material, 0, material->RenderQueue(), distance, static_cast<int>(items.size())});
      continue;
    }
    // A sub-mesh past the end of the list takes the last material.
    for (int i = 0; i < subMeshes; ++i) {
      const platform::Material* material = renderer->SharedMaterialAt(static_cast<size_t>(i));
      if (material) {
        items.push_back({renderer, mesh, material, i, material->RenderQueue(), distance, static_cast<int>(items.size())});
      }
    }
  }
  // Stable by the order of collection; std::sort, unlike std::stable_sort, needs no buffer.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue >= kTransparentFrom) {
      if (a.distance > b.distance) return true;
      if (b.distance > a.distance) return false;
    }
    return a.order < b.order;
  });

  _device.SetPipeline(kScene);
  bool particlesDrawn = false;
  for (const Item& item : items) {
    if (!particlesDrawn && item.queue >= platform::Shader::kTransparentQueue) {
      DrawParticles(camera, frame, state);
      particlesDrawn = true;
    }
    DrawState itemState = state;
    if (frame.light && !((static_cast<uint32_t>(frame.light->cullingMask) >>
                          static_cast<uint32_t>(item.renderer->GetSceneObject().Layer())) & 1u)) {
      itemState.lightColor = platform::Color::Black();
    }
    _device.DrawMesh(*item.mesh, *item.material, item.renderer->GetTransform().LocalToWorldMatrix(), itemState,
                     item.subMesh);
  }
  if (!particlesDrawn) DrawParticles(camera, frame, state);
}

void RenderSystem::DrawParticles(Camera& camera, const Frame& frame, const DrawState& state) {
  if (frame.particles.empty()) return;
  if (!_particleMaterial) {
    platform::Shader* shader = platform::Shader::ForRole(kParticleRole);
    if (!shader) return;
    _particleMaterial = platform::Material::Create(*shader);
  }
  const Vector3 right = camera.Right();
  const Vector3 up = camera.Up();
  const Vector3 forward = camera.Forward();
  _device.SetPipeline(kSprites);
  for (platform::ParticleSystem* system : frame.particles) {
    if (!camera.Sees(system->GetSceneObject()) || system->ParticleCount() == 0) continue;
    _particleBuffer.resize(static_cast<size_t>(system->ParticleCount()));
    const int count = system->GetParticles(_particleBuffer);
    const Matrix4x4 localToWorld = system->GetTransform().LocalToWorldMatrix();
    std::vector<Sprite>& sprites = _sprites;
    sprites.clear();
    for (int i = 0; i < count; ++i) {
      const Vector3 position = localToWorld.MultiplyPoint3x4(_particleBuffer[static_cast<size_t>(i)].position);
      sprites.push_back({position, Vector3::Dot(position - state.cameraPosition, forward),
                         &_particleBuffer[static_cast<size_t>(i)]});
    }
    std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
    _vertices.clear();
    for (const Sprite& sprite : sprites) {
      const platform::Particle& particle = *sprite.particle;
      const float half = particle.startSize * 0.5f;
      platform::Color color = particle.startColor;
      // Fading over the last fifth of the life keeps particles from popping out.
      const float life = particle.startLifetime > 0.0f ? particle.RemainingLifetime() / particle.startLifetime : 1.0f;
      color.a *= std::clamp(life * 5.0f, 0.0f, 1.0f);
      const Vector3 r = right * half;
      const Vector3 u = up * half;
      const Vector3 corners[4] = {sprite.position - r - u, sprite.position + r - u, sprite.position + r + u,
                                  sprite.position - r + u};
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      for (int corner : {0, 1, 2, 0, 2, 3}) {
        const Vector3& p = corners[corner];
        _vertices.push_back({p.x, p.y, p.z, uv[corner][0], uv[corner][1], color.r, color.g, color.b, color.a});
      }
    }
    platform::Material& material = *_particleMaterial;
    _device.DrawTriangles(_device.ProgramFor(material.Shader()), &material, nullptr, _vertices, state,
                          BlendMode::AlphaBlend);
  }
  _device.SetPipeline(kScene);
}

RenderSystem::Viewport RenderSystem::PartOnTarget(const Viewport& viewport, const GlTarget& target) {
  const int x0 = std::max(viewport.x, 0);
  const int y0 = std::max(viewport.y, 0);
  const int x1 = std::min(viewport.x + viewport.width, target.width);
  const int y1 = std::min(viewport.y + viewport.height, target.height);
  if (x1 <= x0 || y1 <= y0) return {};
  // Grown to whole 4 x 4 blocks of the viewport, so that a part blurs on the grid of the whole.
  auto down = [](int from, int at) { return from + (at - from) / 4 * 4; };
  auto up = [](int from, int at, int end) { return std::min(from + (at - from + 3) / 4 * 4, end); };
  const int left = down(viewport.x, x0);
  const int bottom = down(viewport.y, y0);
  const int right = up(viewport.x, x1, viewport.x + viewport.width);
  const int top = up(viewport.y, y1, viewport.y + viewport.height);
  return {left, bottom, right - left, top - bottom};
}

void RenderSystem::DepthOfField(Camera& camera, const Frame& frame, const GlTarget& target,
                                const Viewport& viewport) {
  // Only the part of the viewport on the target is drawn (all of it unless the target is a band of the screen).
  const Viewport part = PartOnTarget(viewport, target);
  // The blur is worked out at half and quarter size from a second, half-size
  // drawing of the scene: a full-size pass that reads a texture costs a
  // software rasteriser more than the scene itself.
  const int halfWidth = (part.width + 1) / 2;
  const int halfHeight = (part.height + 1) / 2;
  const int quarterWidth = (halfWidth + 1) / 2;
  const int quarterHeight = (halfHeight + 1) / 2;
  GlOffscreen& half = _device.Offscreen(0, halfWidth, halfHeight, true);
  GlOffscreen& reduced = _device.Offscreen(1, quarterWidth, quarterHeight, false);
  GlOffscreen& blurred = _device.Offscreen(2, quarterWidth, quarterHeight, false);
  // A tile's side in quarter-size texels: the blur (the radius, a texel of
  // bilinear filtering before and after) reaches no farther than one tile.
  const float radius = _settings.depthOfFieldMaxRadius * static_cast<float>(viewport.height);
  const int tileTexels = std::max(8, static_cast<int>(std::ceil(radius / 4.0f)) + 3);
  const int columns = (quarterWidth + tileTexels - 1) / tileTexels;
  const int rows = (quarterHeight + tileTexels - 1) / tileTexels;
  GlOffscreen& tiles = _device.Offscreen(3, columns, rows, false);

  // A camera that does not clear its colour draws over what its viewport already shows.
  if (camera.GetClearFlags() != Camera::ClearFlags::SolidColor) {
    _device.CopyColour(target, part, half.Target(), {0, 0, halfWidth, halfHeight});
  }
  DrawScene(camera, frame, target, viewport, true);

  // The blur of a lens goes as one over its f-number; a bad one draws sharp.
  const float fNumber = camera.Aperture();
  const float strength =
      fNumber > 0.0f && std::isfinite(fNumber) ? _settings.depthOfFieldStrength * 5.6f / fNumber : 0.0f;
  const float near = camera.NearClipPlane();
  const float far = camera.FarClipPlane();
  const float focus = std::max(camera.FocusDistance(), 1e-3f);
  // A circle under half a pixel draws sharp. It grows away from the focus as
  // strength * |distance - focus| / distance: these are the distances where it
  // reaches half a pixel, in front and behind.
  const float sharpCircle = radius > 0.0f ? 0.5f / radius : 2.0f;
  const bool blurredInFront = strength > 0.0f && sharpCircle < 1.0f;
  const bool blurredBehind = strength > sharpCircle;
  if (!blurredInFront && !blurredBehind) return;
  const float nearestSharp = strength * focus / (strength + sharpCircle);
  const float farthestSharp = blurredBehind ? strength * focus / (strength - sharpCircle) : far;
  if (nearestSharp <= near && farthestSharp >= far) return;

  // The part starts on the viewport's 4 x 4 blocks, so halves evenly.
  DrawScene(camera, frame, half.Target(),
            {(viewport.x - part.x) / 2, (viewport.y - part.y) / 2, (viewport.width + 1) / 2, (viewport.height + 1) / 2},
            true);
  const GlPassValue lens{"u_Lens", {near, far, focus, strength}, 4};
  if (!_dofBlur) {
    _dofDownsample = &_device.Program("Engine/DofDownsample");
    _dofBlur = &_device.Program("Engine/DofBlur");
    _dofComposite = &_device.Program("Engine/DofComposite");
    _dofTiles = &_device.Program("Engine/DofTiles");
  }
  _device.SetPipeline(kFlat);
  _device.BeginPass(reduced.Target(), {0, 0, reduced.width, reduced.height}, false);
  const GlPassValue reduceValues[] = {
      lens, {"u_Texel", {1.0f / static_cast<float>(halfWidth), 1.0f / static_cast<float>(halfHeight)}, 2}};
  const GlPassTexture halfTextures[] = {{"u_Color", half.colour}, {"u_Depth", half.depth}};
  _device.DrawPass(*_dofDownsample, halfTextures, reduceValues);

  // Where the camera keeps what was drawn before, no tile is background alone.
  const platform::Color clear = camera.BackgroundColor();
  const bool cleared = camera.GetClearFlags() == Camera::ClearFlags::SolidColor;
  _device.BeginPass(tiles.Target(), {0, 0, columns, rows}, false);
  const GlPassValue tileValues[] = {
      {"u_Clear", {cleared ? clear.r : -1.0f, cleared ? clear.g : -1.0f, cleared ? clear.b : -1.0f, 1.0f}, 4},
      // Under half a pixel a circle draws sharp, and the blur takes in no sample from one under a twentieth.
      {"u_Tile", {static_cast<float>(tileTexels), std::min(0.05f, sharpCircle)}, 2}};
  const GlPassTexture reducedColour[] = {{"u_Color", reduced.colour}};
  _device.DrawPass(*_dofTiles, reducedColour, tileValues);

  _device.BeginPass(blurred.Target(), {0, 0, blurred.width, blurred.height}, false);
  const GlPassValue tileSize{"u_TileSize",
                             {static_cast<float>(tileTexels) / static_cast<float>(quarterWidth),
                              static_cast<float>(tileTexels) / static_cast<float>(quarterHeight)},
                             2};
  // The radius in texture coordinates, per axis (the same at any size). The blur over the scene reads the
  // texels about each pixel, so the blur is wanted one tile farther than it reaches.
  const GlPassValue blurValues[] = {
      {"u_Radius", {radius / static_cast<float>(part.width), radius / static_cast<float>(part.height)}, 2},
      tileSize,
      {"u_Reach", {2.0f}, 1}};
  const GlPassTexture reducedTextures[] = {{"u_Color", reduced.colour}, {"u_Tiles", tiles.colour}};
  _device.DrawTiles(*_dofBlur, reducedTextures, blurValues, PassBlend::Replace, columns * rows);

  // The blur goes over the sharp scene only where it is out of focus: a pass
  // at the farthest sharp distance, depth-tested against the scene, reaches
  // just what lies behind it, one at the nearest just what lies in front, and
  // the pixels in focus keep their own colour.
  _device.BeginPass(target, part, true);
  const GlPassTexture compositeTextures[] = {{"u_Blur", blurred.colour}, {"u_Tiles", tiles.colour}};
  auto overScene = [&](float distance, bool inFront) {
    // The window depth of a point at this distance, as the projection puts it.
    const float ndc = (far + near) / (far - near) - 2.0f * far * near / ((far - near) * distance);
    const GlPassValue values[] = {
        {"u_RadiusPixels", {radius}, 1}, {"u_QuadDepth", {ndc}, 1}, tileSize, {"u_Reach", {1.0f}, 1}};
    _device.SetPipeline({.depthTest = true, .cullBackFaces = false, .depthPassesFarther = inFront});
    _device.DrawTiles(*_dofComposite, compositeTextures, values, PassBlend::Mix, columns * rows);
  };
  if (farthestSharp < far) overScene(farthestSharp, false);
  if (nearestSharp > near) overScene(nearestSharp, true);
  _device.SetPipeline(kFlat);
}

void RenderSystem::DrawInterface() {
  std::vector<platform::Canvas*>& canvases = _canvases;
  platform::Canvas::RootCanvases(canvases);
  if (canvases.empty()) return;
  // Stable by insertion, in creation order within one sorting order: canvases are few.
  for (size_t i = 1; i < canvases.size(); ++i) {
    platform::Canvas* canvas = canvases[i];
    size_t j = i;
    for (; j > 0 && canvas->sortingOrder < canvases[j - 1]->sortingOrder; --j) canvases[j] = canvases[j - 1];
    canvases[j] = canvas;
  }
  const GlTarget screen = _device.TargetOf(nullptr);
  // The whole screen's viewport, of which a band of it shows its part.
  const GlRect whole = screen.Whole();
  _device.BeginPass(screen, whole, false);
  _device.SetPipeline(kFlat);
  DrawState state;
  state.viewProjection = Matrix4x4::Ortho(0.0f, static_cast<float>(whole.width), 0.0f,
                                          static_cast<float>(whole.height), -1.0f, 1.0f);
  GlProgram& program = _device.Program("Engine/UI");

  // Pre-order: an object before its children, siblings in order, so later elements lie on top.
  std::vector<Element>& elements = _elements;
  elements.clear();
  auto collect = [&](auto& self, const platform::SceneObject& object) -> void {
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    const platform::RectTransform* rect = object.GetComponent<platform::RectTransform>();
    for (const auto& component : object.Components()) {
      if (!rect || component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
      if (const auto* text = dynamic_cast<const platform::Text*>(component.get())) {
        Element element;
        element.text = text;
        element.rect = rect;
        elements.push_back(element);
        continue;
      }
      const auto* image = dynamic_cast<const platform::Image*>(component.get());
      if (image) elements.push_back(ImageElement(*image, *rect, screen));
    }
    for (const auto& child : object.Children()) self(self, *child);
  };
  for (platform::Canvas* canvas : canvases) collect(collect, canvas->GetSceneObject());

  for (size_t i = 0; i < elements.size(); ++i) {
    const Element& element = elements[i];
    if (element.text) {
      DrawText(*element.text, *element.rect, state);
      continue;
    }
    // What an image later in the order covers with its opaque part need not be
    // drawn: that image's colour replaces whatever lay there.
    GlRect hidden;
    int64_t most = 0;
    for (size_t j = i + 1; j < elements.size(); ++j) {
      const GlRect& opaque = elements[j].opaque;
      const int x0 = std::max(element.cover.x, opaque.x);
      const int y0 = std::max(element.cover.y, opaque.y);
      const int x1 = std::min(element.cover.x + element.cover.width, opaque.x + opaque.width);
      const int y1 = std::min(element.cover.y + element.cover.height, opaque.y + opaque.height);
      const int64_t area = x1 > x0 && y1 > y0 ? int64_t{x1 - x0} * (y1 - y0) : 0;
      if (area > most) {
        most = area;
        hidden = {x0, y0, x1 - x0, y1 - y0};
      }
    }
    DrawImage(element, hidden, program, state);
  }
}

RenderSystem::Element RenderSystem::ImageElement(const platform::Image& image, const platform::RectTransform& rect,
                                                 const GlTarget& screen) {
  Element element;
  element.image = &image;
  element.rect = &rect;
  element.box = rect.ScreenRect();
  const platform::Rect& r = element.box;
  // Screen rectangles are of the whole screen, which a band of it shows part of.
  const GlRect whole = screen.Whole();
  auto onTarget = [&](int x0, int y0, int x1, int y1) -> GlRect {
    x0 = std::clamp(x0 + whole.x, 0, screen.width);
    x1 = std::clamp(x1 + whole.x, 0, screen.width);
    y0 = std::clamp(y0 + whole.y, 0, screen.height);
    y1 = std::clamp(y1 + whole.y, 0, screen.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
  };
  auto down = [](float v) { return static_cast<int>(std::floor(v)); };
  auto up = [](float v) { return static_cast<int>(std::ceil(v)); };
  element.cover = onTarget(down(r.x), down(r.y), up(r.x + r.width), up(r.y + r.height));
  if (r.width <= 0.0f || r.height <= 0.0f) return element;
  // Pixels whose centres lie half a pixel or more inside the quad: no edge rule leaves one out.
  int x0 = up(r.x);
  int y0 = up(r.y);
  int x1 = down(r.x + r.width);
  int y1 = down(r.y + r.height);
  const platform::Texture* sprite = image.sprite.Get();
  if (!sprite) {
    if (image.color.a >= 1.0f) element.opaque = onTarget(x0, y0, x1, y1);
    return element;
  }
  const GlSolid solid = _device.SolidTexels(*sprite);
  const GlRect& texels = solid.texels;
  if (texels.width <= 0 || texels.height <= 0) return element;
  // A pixel samples about the texel under its centre, and the filter takes in the next one: it
  // samples the solid colour alone when both lie a texel or more inside, and a pixel spare besides.
  const float sx = r.width / static_cast<float>(sprite->Width());
  const float sy = r.height / static_cast<float>(sprite->Height());
  auto first = [&](float from, float scale, int texel) {
    return up(from + (static_cast<float>(texel) + 1.5f) * scale - 0.5f) + 1;
  };
  auto end = [&](float from, float scale, int texel) {
    return down(from + (static_cast<float>(texel) - 1.5f) * scale - 0.5f) - 1;
  };
  x0 = std::max(x0, first(r.x, sx, texels.x));
  y0 = std::max(y0, first(r.y, sy, texels.y));
  x1 = std::min(x1, end(r.x, sx, texels.x + texels.width));
  y1 = std::min(y1, end(r.y, sy, texels.y + texels.height));
  element.solid = onTarget(x0, y0, x1, y1);
  element.white = solid.colour.r == 255 && solid.colour.g == 255 && solid.colour.b == 255;
  if (image.color.a >= 1.0f) element.opaque = element.solid;
  return element;
}

void RenderSystem::DrawImage(const Element& element, const GlRect& hidden, GlProgram& program,
                             const DrawState& state) {
  const platform::Rect& r = element.box;
  const platform::Color c = element.image->color;
  const float x0 = r.x;
  const float y0 = r.y;
  const float x1 = r.x + r.width;
  const float y1 = r.y + r.height;
  const SpriteVertex quad[6] = {
      {x0, y0, 0, 0, 0, c.r, c.g, c.b, c.a}, {x1, y0, 0, 1, 0, c.r, c.g, c.b, c.a},
      {x1, y1, 0, 1, 1, c.r, c.g, c.b, c.a}, {x0, y0, 0, 0, 0, c.r, c.g, c.b, c.a},
      {x1, y1, 0, 1, 1, c.r, c.g, c.b, c.a}, {x0, y1, 0, 0, 1, c.r, c.g, c.b, c.a},
  };
  auto draw = [&](const platform::Texture* texture) {
    _device.DrawTriangles(program, nullptr, texture, quad, state, BlendMode::AlphaBlend);
  };
  const platform::Texture* sprite = element.image->sprite.Get();
  if (sprite && element.white && element.solid.width > 0) {
    // Where a pixel samples the sprite's white texels alone, the white of no sprite is the same
    // colour, and a large sprite costs a software rasteriser more to sample.
    DrawAround(element.cover, element.solid, [&] { draw(sprite); });
    DrawAround(element.solid, hidden, [&] { draw(nullptr); });
  } else if (hidden.width > 0) {
    DrawAround(element.cover, hidden, [&] { draw(sprite); });
  } else {
    draw(sprite);
    return;
  }
  _device.Scissor({});
}

template <class Draw>
void RenderSystem::DrawAround(const GlRect& area, const GlRect& hole, Draw draw) {
  const int x0 = std::max(area.x, hole.x);
  const int y0 = std::max(area.y, hole.y);
  const int x1 = std::min(area.x + area.width, hole.x + hole.width);
  const int y1 = std::min(area.y + area.height, hole.y + hole.height);
  if (x1 <= x0 || y1 <= y0) {
    _device.Scissor(area);
    draw();
    return;
  }
  // The parts of the area below, above, left and right of the hole: the same quad scissored to
  // each draws each pixel as it was.
  const GlRect parts[4] = {{area.x, area.y, area.width, y0 - area.y},
                           {area.x, y1, area.width, area.y + area.height - y1},
                           {area.x, y0, x0 - area.x, y1 - y0},
                           {x1, y0, area.x + area.width - x1, y1 - y0}};
  for (const GlRect& part : parts) {
    if (part.width <= 0 || part.height <= 0) continue;
    _device.Scissor(part);
    draw();
  }
}

void RenderSystem::DrawText(const platform::Text& text, const platform::RectTransform& rect,
                            const DrawState& state) {
  if (text.text.empty()) return;
  Font* font = Font::Find(text.font);
  if (!font) return;
  const platform::Rect box = rect.ScreenRect();
  TextLayoutSettings settings;
  settings.pixelSize = Font::ClampPixelSize(static_cast<int>(std::lround(text.fontSize * rect.ScreenScale())));
  settings.maxWidth = text.wrap ? box.width : 0.0f;
  settings.horizontal = text.horizontalAlignment;
  settings.vertical = text.verticalAlignment;
  _textLayout.Build(*font, text.text, settings, box);

  GlyphAtlas& atlas = _device.Glyphs();
  const platform::Color c = text.color;
  // Packing a glyph may clear a full atlas, voiding the ones already placed:
  // the text is placed once more into the cleared atlas, where it fits unless
  // it alone needs more than the whole of it.
  bool placed = false;
  for (int attempt = 0; attempt < 2 && !placed; ++attempt) {
    const uint64_t generation = atlas.Generation();
    _textVertices.clear();
    for (const PlacedGlyph& glyph : _textLayout.Glyphs()) {
      const AtlasGlyph* entry = atlas.Get(*font, settings.pixelSize, glyph.glyph);
      if (!entry || entry->width == 0 || entry->height == 0) continue;
      const float x0 = static_cast<float>(glyph.x + entry->left);
      const float y1 = static_cast<float>(glyph.y + entry->top);
      const float x1 = x0 + static_cast<float>(entry->width);
      const float y0 = y1 - static_cast<float>(entry->height);
      // Texel coordinates for now: the atlas may still grow before the draw.
      const float u0 = static_cast<float>(entry->x);
      const float u1 = static_cast<float>(entry->x + entry->width);
      const float vTop = static_cast<float>(entry->y);
      const float vBottom = static_cast<float>(entry->y + entry->height);
      const SpriteVertex corners[6] = {
          {x0, y0, 0, u0, vBottom, c.r, c.g, c.b, c.a}, {x1, y0, 0, u1, vBottom, c.r, c.g, c.b, c.a},
          {x1, y1, 0, u1, vTop, c.r, c.g, c.b, c.a},    {x0, y0, 0, u0, vBottom, c.r, c.g, c.b, c.a},
          {x1, y1, 0, u1, vTop, c.r, c.g, c.b, c.a},    {x0, y1, 0, u0, vTop, c.r, c.g, c.b, c.a},
      };
      _textVertices.insert(_textVertices.end(), std::begin(corners), std::end(corners));
    }
    placed = atlas.Generation() == generation;
  }
  if (!placed || _textVertices.empty()) return;
  const float texel = 1.0f / static_cast<float>(atlas.Size());
  for (SpriteVertex& vertex : _textVertices) {
    vertex.u *= texel;
    vertex.v *= texel;
  }
  _device.DrawTriangles(_device.Program("Engine/Text"), _device.GlyphTexture(), _textVertices, state,
                        BlendMode::AlphaBlend);
}

}  // namespace engine
