// Shader: Particles/Alpha Blended
// Shader blend: AlphaBlend
// Property: _MainTex Texture
// Property: _TintColor Color 0.5 0.5 0.5 0.5
// Alpha-blended texture: twice the tint times the vertex colour times the
// texture, so the default grey tint leaves the texture as it is.
precision highp float;

#ifdef VERTEX
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
uniform vec4 _MainTex_ST;
in vec3 a_Position;
in vec2 a_TexCoord;
in vec4 a_Color;
out vec2 v_Uv;
out vec4 v_Color;
void main() {
  v_Uv = a_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Color = a_Color;
  gl_Position = u_MatrixVP * (u_ObjectToWorld * vec4(a_Position, 1.0));
}
#endif

#ifdef FRAGMENT
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
in vec2 v_Uv;
in vec4 v_Color;
out vec4 o_Color;
void main() { o_Color = clamp(2.0 * v_Color * _TintColor * texture(_MainTex, v_Uv), 0.0, 1.0); }
#endif
