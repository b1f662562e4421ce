// Depth of field, quarter size, from the half-size scene: each texel the
// mean colour of the 2 x 2 texels under it (one bilinear tap) and, in alpha,
// the least of their circles of confusion (so a sharp edge in the texel keeps
// it from being taken for blurred), so the blur reads one texture once per sample.
precision highp float;

#ifdef VERTEX
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 v_Uv;
void main() {
  v_Uv = a_TexCoord;
  gl_Position = vec4(a_Position.xy, 0.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D u_Color;
uniform sampler2D u_Depth;
uniform vec4 u_Lens;   // near, far, focus distance, aperture
uniform vec2 u_Texel;  // one half-size texel in texture coordinates
in vec2 v_Uv;
out vec4 o_Color;

float Coc(float depth) {
  float z = depth * 2.0 - 1.0;
  float distance = 2.0 * u_Lens.x * u_Lens.y / (u_Lens.y + u_Lens.x - z * (u_Lens.y - u_Lens.x));
  return clamp(u_Lens.w * abs(distance - u_Lens.z) / distance, 0.0, 1.0);
}

void main() {
  vec2 a = v_Uv + vec2(-0.5, -0.5) * u_Texel;
  vec2 b = v_Uv + vec2(0.5, -0.5) * u_Texel;
  vec2 c = v_Uv + vec2(-0.5, 0.5) * u_Texel;
  vec2 d = v_Uv + vec2(0.5, 0.5) * u_Texel;
  float coc = min(min(Coc(texture(u_Depth, a).r), Coc(texture(u_Depth, b).r)),
                  min(Coc(texture(u_Depth, c).r), Coc(texture(u_Depth, d).r)));
  o_Color = vec4(texture(u_Color, v_Uv).rgb, coc);
}
#endif
