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
uniform vec2 u_Origin;  // the viewport's lower left corner on its target, in pixels
in vec2 v_Uv;
out vec4 o_Color;

float Coc(float depth) {
  float z = depth * 2.0 - 1.0;
  float distance = 2.0 * u_Lens.x * u_Lens.y / (u_Lens.y + u_Lens.x - z * (u_Lens.y - u_Lens.x));
  return clamp(u_Lens.w * abs(distance - u_Lens.z) / distance, 0.0, 1.0);
}

void main() {
  // Pixel for pixel: fetches without filtering cost the least at full size.
  ivec2 pixel = ivec2(gl_FragCoord.xy - u_Origin);
  vec4 sharp = texelFetch(u_Color, pixel, 0);
  vec3 blurred = texture(u_Blur, v_Uv).rgb;
  float pixels = Coc(texelFetch(u_Depth, pixel, 0).r) * u_RadiusPixels;
  float t = clamp((pixels - 0.5) / 1.5, 0.0, 1.0);
  o_Color = vec4(mix(sharp.rgb, blurred, t), sharp.a);
}
#endif
