// Depth of field, full size, over the sharp scene: the blurred image, the
// more opaque the wider its circle of confusion (in its alpha, the least
// about each quarter-size texel), none under half a pixel. Drawn at a depth
// the scene's depth test turns away where the scene is in focus, in tiles of
// the quarter-size scene: a tile that no blur reaches is left out, for the
// blur there is the background itself (the vertex stage is the blur's).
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
uniform sampler2D u_Blur;
uniform float u_RadiusPixels;
in vec2 v_Uv;
out vec4 o_Color;

void main() {
  vec4 blurred = texture(u_Blur, v_Uv);
  o_Color = vec4(blurred.rgb, clamp((blurred.a * u_RadiusPixels - 0.5) / 1.5, 0.0, 1.0));
}
#endif
