#pragma once
// The GL state the device sets, as last set, so a change to what is already
// in place makes no GL call. Only the device (src/engine/gl/) calls GL; it
// sets these states through here alone, and tells it of deleted objects (GL
// unbinds those, and a later object may take the same name).
//
// Every value starts unknown, so the first use always reaches GL.

#include <array>
#include <cstdint>

#include "engine/gl/GlApi.h"
#include "platform/render.h"

namespace engine {

class GlState {
 public:
  using BlendMode = platform::Shader::BlendMode;

  /// Forgets every value (after code outside the device changed GL state).
  void Forget() { *this = GlState(); }

  /// Binds `framebuffer` for drawing and reading.
  void Framebuffer(uint32_t framebuffer) {
    if (_framebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    _framebuffer = framebuffer;
  }
  void Viewport(int x, int y, int width, int height) {
    const std::array<int, 4> wanted{x, y, width, height};
    if (_viewport == wanted) return;
    glViewport(x, y, width, height);
    _viewport = wanted;
  }
  /// Scissors to the rectangle; a zero-sized one turns the test off.
  void Scissor(int x, int y, int width, int height) {
    const bool on = width > 0 && height > 0;
    Toggle(GL_SCISSOR_TEST, _scissorTest, on);
    if (!on) return;
    const std::array<int, 4> wanted{x, y, width, height};
    if (_scissor == wanted) return;
    glScissor(x, y, width, height);
    _scissor = wanted;
  }
  void DepthTest(bool on) { Toggle(GL_DEPTH_TEST, _depthTest, on); }
  /// The depth test passes what lies behind the depth drawn (else what lies on or in front of it).
  void DepthPassesFarther(bool farther) {
    if (_depthFarther == static_cast<int8_t>(farther)) return;
    glDepthFunc(farther ? GL_GREATER : GL_LEQUAL);
    _depthFarther = static_cast<int8_t>(farther);
  }
  void DepthWrite(bool on) {
    if (_depthWrite == static_cast<int8_t>(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    _depthWrite = static_cast<int8_t>(on);
  }
  void Cull(bool on) { Toggle(GL_CULL_FACE, _cull, on); }
  /// Front faces run clockwise unless mirrored.
  void FrontFace(bool clockwise) {
    if (_clockwise == static_cast<int8_t>(clockwise)) return;
    glFrontFace(clockwise ? GL_CW : GL_CCW);
    _clockwise = static_cast<int8_t>(clockwise);
  }
  /// The blending of a blend mode (its depth writes are the pipeline's).
  void Blend(BlendMode blend) {
    Toggle(GL_BLEND, _blend, blend != BlendMode::Opaque);
    if (blend == BlendMode::Opaque || _blendFunction == static_cast<int>(blend)) return;
    if (blend == BlendMode::AlphaBlend) {
      // Alpha accumulates as "over", so a pass onto a transparent target keeps the source's alpha.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
    _blendFunction = static_cast<int>(blend);
  }
  /// Source over destination by the source's alpha, the destination's alpha kept.
  void MixKeepingAlpha() {
    Toggle(GL_BLEND, _blend, true);
    if (_blendFunction == kMixKeepingAlpha) return;
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    _blendFunction = kMixKeepingAlpha;
  }
  void ClearColor(const platform::Color& colour) {
    const std::array<float, 4> wanted{colour.r, colour.g, colour.b, colour.a};
    if (_clearColor == wanted) return;
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    _clearColor = wanted;
  }
  void Program(uint32_t program) {
    if (_program == program) return;
    glUseProgram(program);
    _program = program;
  }
  void VertexArray(uint32_t vao) {
    if (_vertexArray == vao) return;
    glBindVertexArray(vao);
    _vertexArray = vao;
  }
  void ArrayBuffer(uint32_t buffer) {
    if (_arrayBuffer == buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    _arrayBuffer = buffer;
  }
  /// Binds a 2D texture on a unit (and leaves that unit active).
  void Texture(int unit, uint32_t texture) {
    const size_t slot = static_cast<size_t>(unit);
    if (slot < _textures.size() && _textures[slot] == texture) return;
    ActiveUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (slot < _textures.size()) _textures[slot] = texture;
  }
  /// Makes a unit active, for a texture bound to be changed there.
  void SelectUnit(int unit) { ActiveUnit(unit); }
  /// Binds a texture to change it (upload, parameters): on the active unit.
  void TextureToEdit(uint32_t texture) { Texture(_activeUnit < 0 ? 0 : _activeUnit, texture); }

  /// GL unbinds deleted objects; so does the cache, as a name may come back.
  void Deleted(uint32_t texture) {
    for (uint32_t& bound : _textures) {
      if (bound == texture) bound = 0;
    }
  }
  void DeletedFramebuffer(uint32_t framebuffer) {
    if (_framebuffer == framebuffer) _framebuffer = 0;
  }
  void DeletedVertexArray(uint32_t vao) {
    if (_vertexArray == vao) _vertexArray = 0;
  }
  void DeletedBuffer(uint32_t buffer) {
    if (_arrayBuffer == buffer) _arrayBuffer = 0;
  }
  void DeletedProgram(uint32_t program) {
    // A program in use is deleted only once another replaces it.
    if (_program == program) {
      glUseProgram(0);
      _program = 0;
    }
  }

 private:
  static constexpr uint32_t kUnknown = ~0u;

  void Toggle(GLenum capability, int8_t& known, bool on) {
    if (known == static_cast<int8_t>(on)) return;
    if (on) {
      glEnable(capability);
    } else {
      glDisable(capability);
    }
    known = static_cast<int8_t>(on);
  }
  void ActiveUnit(int unit) {
    if (_activeUnit == unit) return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    _activeUnit = unit;
  }

  uint32_t _framebuffer = kUnknown;
  std::array<int, 4> _viewport{-1, -1, -1, -1};
  std::array<int, 4> _scissor{-1, -1, -1, -1};
  int8_t _scissorTest = -1;
  int8_t _depthTest = -1;
  int8_t _depthWrite = -1;
  int8_t _depthFarther = -1;
  int8_t _cull = -1;
  int8_t _clockwise = -1;
  int8_t _blend = -1;
  static constexpr int kMixKeepingAlpha = 100;  // past the blend modes' values
  int _blendFunction = -1;
  std::array<float, 4> _clearColor{-1.0f, -1.0f, -1.0f, -1.0f};
  uint32_t _program = kUnknown;
  uint32_t _vertexArray = kUnknown;
  uint32_t _arrayBuffer = kUnknown;
  int _activeUnit = -1;
  std::array<uint32_t, 16> _textures{kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                     kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown};
};

}  // namespace engine
