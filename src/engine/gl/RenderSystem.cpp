#include "engine/gl/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/gl/GlApi.h"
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

int Unit(const GlProgram& program, std::string_view name) {
  for (const GlProgram::Uniform& uniform : program.uniforms) {
    if (uniform.property == name) return uniform.unit;
  }
  return 0;
}

void BindTexture(int unit, uint32_t texture) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

void Scissor(const GlTarget& target, int x, int y, int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
  glViewport(x, y, width, height);
  glScissor(x, y, width, height);
  glEnable(GL_SCISSOR_TEST);
}

}  // namespace

RenderSystem::RenderSystem(GlDevice& device, RenderSettings settings) : _device(device), _settings(settings) {}

void RenderSystem::CollectScene(Frame& frame) const {
  const World* world = World::Current();
  if (!world) return;
  frame.time = static_cast<float>(world->TimeSinceStart());
  for (platform::Component* component : world->AllComponents()) {
    if (component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
    if (auto* renderer = dynamic_cast<platform::MeshRenderer*>(component)) {
      frame.renderers.push_back(renderer);
    } else if (auto* particles = dynamic_cast<platform::ParticleSystem*>(component)) {
      frame.particles.push_back(particles);
    } else if (auto* light = dynamic_cast<platform::Light*>(component)) {
      if (!frame.light && light->type == platform::Light::Type::Directional) frame.light = light;
    }
  }
}

void RenderSystem::DrawFrame() {
  _device.CollectGarbage();
  Frame frame;
  CollectScene(frame);

  const GlTarget screen = _device.TargetOf(nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, screen.width, screen.height);
  // Screen pixels no camera covers show black, as on a device.
  glClearColor(0, 0, 0, 1);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  for (Camera* camera : Camera::AllCamerasByDepth()) DrawCamera(*camera, frame);
  DrawInterface();

  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
}

void RenderSystem::DrawCamera(Camera& camera, const Frame& frame) {
  const GlTarget target = _device.TargetOf(camera.TargetTexture().Get());
  const platform::Rect pixels = camera.PixelRect();
  const int x0 = std::clamp(static_cast<int>(std::lround(pixels.x)), 0, target.width);
  const int y0 = std::clamp(static_cast<int>(std::lround(pixels.y)), 0, target.height);
  const int x1 = std::clamp(static_cast<int>(std::lround(pixels.x + pixels.width)), 0, target.width);
  const int y1 = std::clamp(static_cast<int>(std::lround(pixels.y + pixels.height)), 0, target.height);
  if (x1 <= x0 || y1 <= y0) return;
  const Viewport viewport{x0, y0, x1 - x0, y1 - y0};
  if (camera.DepthOfFieldEnabled()) {
    DepthOfField(camera, frame, target, viewport);
  } else {
    DrawScene(camera, frame, target, viewport, true);
  }
}

void RenderSystem::DrawScene(Camera& camera, const Frame& frame, const GlTarget& target, const Viewport& viewport,
                             bool clear) {
  Scissor(target, viewport.x, viewport.y, viewport.width, viewport.height);
  if (clear) {
    const Camera::ClearFlags flags = camera.GetClearFlags();
    GLbitfield bits = 0;
    if (flags == Camera::ClearFlags::SolidColor) {
      const platform::Color background = camera.BackgroundColor();
      glClearColor(background.r, background.g, background.b, background.a);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags != Camera::ClearFlags::Nothing) bits |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    if (bits) glClear(bits);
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

  struct Item {
    platform::MeshRenderer* renderer;
    const platform::Mesh* mesh;
    const platform::Material* material;
    int subMesh;
    int queue;
    float distance;
  };
  std::vector<Item> items;
  items.reserve(frame.renderers.size());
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
      items.push_back({renderer, mesh, material, 0, material->RenderQueue(), distance});
      continue;
    }
    // A sub-mesh past the end of the list takes the last material.
    const std::vector<platform::Ref<platform::Material>> materials = renderer->SharedMaterials();
    for (int i = 0; i < subMeshes; ++i) {
      const platform::Material* material = materials[std::min(static_cast<size_t>(i), materials.size() - 1)].Get();
      if (material) items.push_back({renderer, mesh, material, i, material->RenderQueue(), distance});
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.queue >= kTransparentFrom) return a.distance > b.distance;
    return false;
  });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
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
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

void RenderSystem::DrawParticles(Camera& camera, const Frame& frame, const DrawState& state) {
  if (frame.particles.empty()) return;
  if (!_particleMaterial) {
    platform::Shader* shader = platform::Shader::Find("Duoscope/Particle");
    if (!shader) return;
    _particleMaterial = platform::Material::Create(*shader);
  }
  const Vector3 right = camera.Right();
  const Vector3 up = camera.Up();
  const Vector3 forward = camera.Forward();
  glDisable(GL_CULL_FACE);
  for (platform::ParticleSystem* system : frame.particles) {
    if (!camera.Sees(system->GetSceneObject()) || system->ParticleCount() == 0) continue;
    _particleBuffer.resize(static_cast<size_t>(system->ParticleCount()));
    const int count = system->GetParticles(_particleBuffer);
    const Matrix4x4 localToWorld = system->GetTransform().LocalToWorldMatrix();
    struct Sprite {
      Vector3 position;
      float depth;
      const platform::Particle* particle;
    };
    std::vector<Sprite> sprites;
    sprites.reserve(static_cast<size_t>(count));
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
  glEnable(GL_CULL_FACE);
}

void RenderSystem::DepthOfField(Camera& camera, const Frame& frame, const GlTarget& target,
                                const Viewport& viewport) {
  const int width = viewport.width;
  const int height = viewport.height;
  GlOffscreen& sharp = _device.Offscreen(0, width, height, true);
  GlOffscreen& blurred = _device.Offscreen(1, (width + 1) / 2, (height + 1) / 2, false);

  // A camera that does not clear its colour draws over what its viewport already shows.
  if (camera.GetClearFlags() != Camera::ClearFlags::SolidColor) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sharp.framebuffer);
    glBlitFramebuffer(viewport.x, viewport.y, viewport.x + width, viewport.y + height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  DrawScene(camera, frame, sharp.Target(), {0, 0, width, height}, true);

  const float radius = _settings.depthOfFieldMaxRadius * static_cast<float>(height);
  // The blur of a lens goes as one over its f-number; a bad one draws sharp.
  const float fNumber = camera.Aperture();
  const float strength =
      fNumber > 0.0f && std::isfinite(fNumber) ? _settings.depthOfFieldStrength * 5.6f / fNumber : 0.0f;
  auto setParameters = [&](GlProgram& program) {
    glUniform4f(program.Location("u_Lens"), camera.NearClipPlane(), camera.FarClipPlane(),
                std::max(camera.FocusDistance(), 1e-3f), strength);
  };

  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  GlDevice::ApplyBlend(BlendMode::Opaque);

  GlProgram& blur = _device.Program("Engine/DofBlur");
  glBindFramebuffer(GL_FRAMEBUFFER, blurred.framebuffer);
  glViewport(0, 0, blurred.width, blurred.height);
  glUseProgram(blur.id);
  setParameters(blur);
  // The radius in the sharp image's texture coordinates, per axis.
  glUniform2f(blur.Location("u_Radius"), radius / static_cast<float>(width), radius / static_cast<float>(height));
  BindTexture(Unit(blur, "u_Color"), sharp.colour);
  BindTexture(Unit(blur, "u_Depth"), sharp.depth);
  _device.DrawFullscreenQuad();

  GlProgram& composite = _device.Program("Engine/DofComposite");
  Scissor(target, viewport.x, viewport.y, width, height);
  glUseProgram(composite.id);
  setParameters(composite);
  glUniform1f(composite.Location("u_RadiusPixels"), radius);
  BindTexture(Unit(composite, "u_Color"), sharp.colour);
  BindTexture(Unit(composite, "u_Depth"), sharp.depth);
  BindTexture(Unit(composite, "u_Blur"), blurred.colour);
  _device.DrawFullscreenQuad();
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_SCISSOR_TEST);
}

void RenderSystem::DrawInterface() {
  std::vector<platform::Canvas*> canvases = platform::Canvas::RootCanvases();
  if (canvases.empty()) return;
  std::stable_sort(canvases.begin(), canvases.end(), [](const platform::Canvas* a, const platform::Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  const GlTarget screen = _device.TargetOf(nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
  glViewport(0, 0, screen.width, screen.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  DrawState state;
  state.viewProjection = Matrix4x4::Ortho(0.0f, static_cast<float>(screen.width), 0.0f,
                                          static_cast<float>(screen.height), -1.0f, 1.0f);
  GlProgram& program = _device.Program("Engine/UI");

  // Pre-order: an object before its children, siblings in order, so later elements lie on top.
  auto draw = [&](auto& self, const platform::SceneObject& object) -> void {
    if (object.IsDestroyed() || !object.ActiveInHierarchy()) return;
    const platform::RectTransform* rect = object.GetComponent<platform::RectTransform>();
    for (const auto& component : object.Components()) {
      if (!rect || component->IsDestroyed() || !component->IsActiveAndEnabled()) continue;
      if (const auto* text = dynamic_cast<const platform::Text*>(component.get())) {
        DrawText(*text, *rect, state);
        continue;
      }
      const auto* image = dynamic_cast<const platform::Image*>(component.get());
      if (!image) continue;
      const platform::Rect r = rect->ScreenRect();
      const platform::Color c = image->color;
      const float x0 = r.x;
      const float y0 = r.y;
      const float x1 = r.x + r.width;
      const float y1 = r.y + r.height;
      const SpriteVertex quad[6] = {
          {x0, y0, 0, 0, 0, c.r, c.g, c.b, c.a}, {x1, y0, 0, 1, 0, c.r, c.g, c.b, c.a},
          {x1, y1, 0, 1, 1, c.r, c.g, c.b, c.a}, {x0, y0, 0, 0, 0, c.r, c.g, c.b, c.a},
          {x1, y1, 0, 1, 1, c.r, c.g, c.b, c.a}, {x0, y1, 0, 0, 1, c.r, c.g, c.b, c.a},
      };
      _device.DrawTriangles(program, nullptr, image->sprite.Get(), quad, state, BlendMode::AlphaBlend);
    }
    for (const auto& child : object.Children()) self(self, *child);
  };
  for (platform::Canvas* canvas : canvases) draw(draw, canvas->GetSceneObject());
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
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
