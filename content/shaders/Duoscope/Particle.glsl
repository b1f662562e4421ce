// Shader: Duoscope/Particle
// Shader blend: AlphaBlend
// Role: particles
// Property: _Color Color 1 1 1 1
// Property: _MainTex Texture
// Camera-facing particle sprites: a soft disc in the particle's colour.
precision highp float;

#ifdef VERTEX
uniform mat4 u_MatrixVP;
in vec3 a_Position;
in vec2 a_TexCoord;
in vec4 a_Color;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
  v_Uv = a_TexCoord;
  v_Color = a_Color;
  gl_Position = u_MatrixVP * vec4(a_Position, 1.0);
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;
void main() {
  float edge = length(v_Uv * 2.0 - 1.0);
  float disc = 1.0 - smoothstep(0.75, 1.0, edge);
  vec4 color = v_Color * _Color * texture(_MainTex, v_Uv);
  o_Color = vec4(color.rgb, color.a * disc);
}
#endif
