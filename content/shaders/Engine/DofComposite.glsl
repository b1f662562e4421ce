// Depth of field, full size: the sharp image where the circle of confusion
// is under half a pixel, the blurred one as it grows.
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
uniform sampler2D u_Blur;
uniform vec4 u_Lens;  // near, far, focus distance, aperture
uniform float u_RadiusPixels;
in vec2 v_Uv;
out vec4 o_Color;

float Coc(float depth) {
  float z = depth * 2.0 - 1.0;
  float distance = 2.0 * u_Lens.x * u_Lens.y / (u_Lens.y + u_Lens.x - z * (u_Lens.y - u_Lens.x));
  return clamp(u_Lens.w * abs(distance - u_Lens.z) / distance, 0.0, 1.0);
}

void main() {
  vec4 sharp = texture(u_Color, v_Uv);
  vec3 blurred = texture(u_Blur, v_Uv).rgb;
  float pixels = Coc(texture(u_Depth, v_Uv).r) * u_RadiusPixels;
  float t = clamp((pixels - 0.5) / 1.5, 0.0, 1.0);
  o_Color = vec4(mix(sharp.rgb, blurred, t), sharp.a);
}
#endif
