// Models under one directional light: colour times main texture (with its
// scale and offset), diffuse plus a glossiness-driven highlight.
precision highp float;

#ifdef VERTEX
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
uniform mat3 u_NormalMatrix;
uniform vec4 _MainTex_ST;
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_TexCoord;
out vec3 v_World;
out vec3 v_Normal;
out vec2 v_Uv;
void main() {
  vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
  v_World = world.xyz;
  v_Normal = u_NormalMatrix * a_Normal;
  v_Uv = a_TexCoord * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec3 u_LightDir;
uniform vec4 u_LightColor;
uniform vec4 u_Ambient;
uniform vec3 u_CameraPos;
in vec3 v_World;
in vec3 v_Normal;
in vec2 v_Uv;
out vec4 o_Color;
void main() {
  vec4 albedo = _Color * texture(_MainTex, v_Uv);
  vec3 n = normalize(v_Normal);
  vec3 l = -u_LightDir;
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(l + normalize(u_CameraPos - v_World));
  float highlight = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), mix(4.0, 96.0, _Glossiness)) * _Glossiness * 0.4 : 0.0;
  vec3 lit = albedo.rgb * (u_Ambient.rgb + u_LightColor.rgb * diffuse) + u_LightColor.rgb * highlight;
  o_Color = vec4(lit, albedo.a);
}
#endif
