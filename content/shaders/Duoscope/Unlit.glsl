// Shader: Duoscope/Unlit
// Property: _Color Color 1 1 1 1
// Property: _MainTex Texture
// Colour times main texture, no lighting.
precision highp float;

#ifdef VERTEX
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
uniform vec4 _MainTex_ST;
in vec3 a_Position;
in vec2 a_TexCoord;
out vec2 v_Uv;
void main() {
  v_Uv = a_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
in vec2 v_Uv;
out vec4 o_Color;
void main() { o_Color = _Color * texture(_MainTex, v_Uv); }
#endif
