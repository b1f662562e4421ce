// Depth of field, quarter size: a disc gather over the downsampled image, in
// which each sample counts only if its own circle of confusion (in alpha)
// reaches this pixel, so sharp things do not smear over a blurred
// background. Alpha keeps the least circle about this texel, the opacity
// the blur goes over the sharp scene with. Drawn in tiles: only those the
// blur over the scene reads.
precision highp float;

#ifdef VERTEX
uniform float u_QuadDepth;  // in normalised device coordinates
uniform sampler2D u_Tiles;  // 1 where a tile holds more than background
uniform vec2 u_TileSize;    // a tile in texture coordinates
uniform float u_Reach;      // how many tiles away a tile's blur can reach
out vec2 v_Uv;
void main() {
  int columns = textureSize(u_Tiles, 0).x;
  int tile = gl_VertexID / 6;
  int corner = gl_VertexID - tile * 6;  // two triangles: 0 1 2, 3 4 5
  ivec2 at = ivec2(tile % columns, tile / columns);
  ivec2 last = textureSize(u_Tiles, 0) - 1;
  int reach = int(u_Reach);
  float needed = 0.0;
  for (int y = -reach; y <= reach; ++y) {
    for (int x = -reach; x <= reach; ++x) {
      needed = max(needed, texelFetch(u_Tiles, clamp(at + ivec2(x, y), ivec2(0), last), 0).r);
    }
  }
  vec2 offset = vec2(corner == 1 || corner >= 4 ? 1.0 : 0.0, corner == 2 || corner == 3 || corner == 5 ? 1.0 : 0.0);
  v_Uv = (vec2(at) + offset) * u_TileSize;
  gl_Position = needed > 0.5 ? vec4(v_Uv * 2.0 - 1.0, u_QuadDepth, 1.0) : vec4(2.0, 2.0, 2.0, 1.0);
}
#endif

#ifdef FRAGMENT
uniform sampler2D u_Color;  // colour and circle of confusion
uniform vec2 u_Radius;      // the largest blur radius in texture coordinates
in vec2 v_Uv;
out vec4 o_Color;

void main() {
  // This pass is as large as its source, so a texel is read as it is, without the filter's work.
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 last = textureSize(u_Color, 0) - 1;
  vec4 centre = texelFetch(u_Color, at, 0);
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
  float least = centre.a;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      least = min(least, texelFetch(u_Color, clamp(at + ivec2(x, y), ivec2(0), last), 0).a);
    }
  }
  o_Color = vec4(sum / weight, least);
}
#endif
