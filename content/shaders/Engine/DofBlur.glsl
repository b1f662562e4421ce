// Depth of field, half size: a disc gather in which each sample counts only
// if its own circle of confusion reaches this pixel (so sharp things do not
// smear over a blurred background). Alpha keeps this pixel's circle.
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
uniform vec4 u_Lens;    // near, far, focus distance, aperture
uniform vec2 u_Radius;  // the largest blur radius in texture coordinates
in vec2 v_Uv;
out vec4 o_Color;

float Coc(float depth) {
  float z = depth * 2.0 - 1.0;
  float distance = 2.0 * u_Lens.x * u_Lens.y / (u_Lens.y + u_Lens.x - z * (u_Lens.y - u_Lens.x));
  return clamp(u_Lens.w * abs(distance - u_Lens.z) / distance, 0.0, 1.0);
}

void main() {
  float centre = Coc(texture(u_Depth, v_Uv).r);
  vec3 sum = texture(u_Color, v_Uv).rgb * 0.001;
  float weight = 0.001;
  const int kSamples = 40;
  for (int i = 0; i < kSamples; ++i) {
    float r = sqrt((float(i) + 0.5) / float(kSamples));
    float angle = float(i) * 2.39996323;  // the golden angle spreads samples evenly
    vec2 uv = v_Uv + vec2(cos(angle), sin(angle)) * r * u_Radius;
    float reach = Coc(texture(u_Depth, uv).r);
    float w = clamp((reach - r) * 8.0 + 1.0, 0.0, 1.0);
    sum += texture(u_Color, uv).rgb * w;
    weight += w;
  }
  o_Color = vec4(sum / weight, centre);
}
#endif
