// Depth of field, quarter size: a disc gather over the downsampled image, in
// which each sample counts only if its own circle of confusion (in alpha)
// reaches this pixel, so sharp things do not smear over a blurred
// background. Alpha keeps the least circle about this texel, the opacity
// the blur goes over the sharp scene with.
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
uniform sampler2D u_Color;  // colour and circle of confusion
uniform vec2 u_Radius;      // the largest blur radius in texture coordinates
in vec2 v_Uv;
out vec4 o_Color;

void main() {
  vec4 centre = texture(u_Color, v_Uv);
  vec3 sum = centre.rgb * 0.001;
  float weight = 0.001;
  const int kSamples = 16;
  for (int i = 0; i < kSamples; ++i) {
    float r = sqrt((float(i) + 0.5) / float(kSamples));
    float angle = float(i) * 2.39996323;  // the golden angle spreads samples evenly
    vec4 tap = texture(u_Color, v_Uv + vec2(cos(angle), sin(angle)) * r * u_Radius);
    float w = clamp((tap.a - r) * 8.0 + 1.0, 0.0, 1.0);
    sum += tap.rgb * w;
    weight += w;
  }
  // The composite's opacity: the least circle about this texel, so bilinear upsampling never blurs
  // the edge of something sharper beside it.
  float least = min(min(min(centre.a, textureOffset(u_Color, v_Uv, ivec2(-1, -1)).a),
                        min(textureOffset(u_Color, v_Uv, ivec2(0, -1)).a, textureOffset(u_Color, v_Uv, ivec2(1, -1)).a)),
                    min(min(textureOffset(u_Color, v_Uv, ivec2(-1, 0)).a, textureOffset(u_Color, v_Uv, ivec2(1, 0)).a),
                        min(textureOffset(u_Color, v_Uv, ivec2(-1, 1)).a,
                            min(textureOffset(u_Color, v_Uv, ivec2(0, 1)).a, textureOffset(u_Color, v_Uv, ivec2(1, 1)).a))));
  o_Color = vec4(sum / weight, least);
}
#endif
