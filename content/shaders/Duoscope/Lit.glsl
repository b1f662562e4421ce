// Shader: Duoscope/Lit
// Property: _Color Color 1 1 1 1
// Property: _MainTex Texture
// Property: _Glossiness Float 0.5
// Property: _Metallic Float 0
// Property: _MainTex_Matrix Vector 1 0 0 1
// Property: _MainTexUv Float 0
// Property: _EmissionColor Color 0 0 0 1
// Property: _EmissionMap Texture
// Property: _EmissionMapUv Float 0
// Property: _BumpMap Texture bump
// Property: _BumpScale Float 0
// Property: _BumpMapUv Float 0
// Property: _VertexColors Float 0
// Property: _AlphaMode Float 0
// Property: _Cutoff Float 0
// Property: _Transparent Float 0
// Property: _DoubleSided Float 0
// Models under one directional light: colour times main texture (with its
// scale and offset) times vertex colour (_VertexColors 1), diffuse plus a glossiness-driven
// highlight, plus emission. glTF materials also use the main texture's
// matrix and set, a normal map (_BumpScale 0: none), an alpha cutoff and
// _AlphaMode 1 (opaque: alpha 1); their defaults draw as the shader always did.
// The variants leave out what a material's values make a no-op (a software
// rasteriser runs both sides of a branch, and a discard anywhere turns its
// early depth test off):
// Variant: MAIN_TEXTURE _MainTex
// Variant: VERTEX_COLORS _VertexColors
// Variant: CUTOFF _Cutoff
// Variant: BUMP _BumpScale
// Variant: EMISSION _EmissionColor
precision highp float;

#ifdef VERTEX
uniform mat4 u_ObjectToWorld;
uniform mat4 u_MatrixVP;
uniform vec3 u_LightDir;
uniform vec3 u_CameraPos;
uniform mat3 u_NormalMatrix;
uniform vec4 _MainTex_ST;
uniform vec4 _MainTex_Matrix;
uniform float _MainTexUv;
in vec3 a_Position;
in vec3 a_Normal;
in vec2 a_TexCoord;
in vec2 a_TexCoord1;
in vec4 a_Tangent;
in vec4 a_Color;
out vec3 v_Half;
out vec3 v_Normal;
out vec4 v_Tangent;
out vec2 v_Uv;
out vec2 v_Uv0;
out vec2 v_Uv1;
out vec4 v_Color;
void main() {
  vec4 world = u_ObjectToWorld * vec4(a_Position, 1.0);
  // Halfway between the light and the eye, per vertex: per pixel it cost a
  // software rasteriser more than all the rest of the shading.
  v_Half = normalize(-u_LightDir) + normalize(u_CameraPos - world.xyz);
  v_Normal = u_NormalMatrix * a_Normal;
  v_Tangent = vec4(mat3(u_ObjectToWorld) * a_Tangent.xyz, a_Tangent.w);
  vec2 uv = _MainTexUv > 0.5 ? a_TexCoord1 : a_TexCoord;
  uv = vec2(dot(_MainTex_Matrix.xy, uv), dot(_MainTex_Matrix.zw, uv));
  v_Uv = uv * _MainTex_ST.xy + _MainTex_ST.zw;
  v_Uv0 = a_TexCoord;
  v_Uv1 = a_TexCoord1;
  v_Color = a_Color;
  gl_Position = u_MatrixVP * world;
}
#endif

#ifdef FRAGMENT
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Glossiness;
uniform vec4 _EmissionColor;
uniform sampler2D _EmissionMap;
uniform float _EmissionMapUv;
uniform sampler2D _BumpMap;
uniform float _BumpScale;
uniform float _BumpMapUv;
uniform float _VertexColors;
uniform float _AlphaMode;
uniform float _Cutoff;
uniform vec3 u_LightDir;
uniform vec4 u_LightColor;
uniform vec4 u_Ambient;
in vec3 v_Half;
in vec3 v_Normal;
in vec4 v_Tangent;
in vec2 v_Uv;
in vec2 v_Uv0;
in vec2 v_Uv1;
in vec4 v_Color;
out vec4 o_Color;
void main() {
#ifdef MAIN_TEXTURE
  vec4 albedo = _Color * texture(_MainTex, v_Uv);
#else
  vec4 albedo = _Color;  // the white default texture multiplies by 1
#endif
#ifdef VERTEX_COLORS
  // Only where asked: a constant colour comes out of perspective interpolation a hair off 1.
  if (_VertexColors > 0.5) albedo *= v_Color;
#endif
#ifdef CUTOFF
  if (albedo.a < _Cutoff) discard;
#endif
  vec3 n = normalize(v_Normal);
#ifdef BUMP
  if (_BumpScale != 0.0) {
    vec3 t = normalize(v_Tangent.xyz - n * dot(n, v_Tangent.xyz));
    vec3 b = cross(n, t) * (v_Tangent.w < 0.0 ? -1.0 : 1.0);
    vec3 m = texture(_BumpMap, _BumpMapUv > 0.5 ? v_Uv1 : v_Uv0).xyz * 2.0 - 1.0;
    n = normalize(t * (m.x * _BumpScale) + b * (m.y * _BumpScale) + n * m.z);
  }
#endif
  // A face seen from behind (drawn double-sided) is lit as its back.
  if (!gl_FrontFacing) n = -n;
  vec3 l = -u_LightDir;
  float diffuse = max(dot(n, l), 0.0);
  vec3 h = normalize(v_Half);
  // pow(c, k) as exp(k (c - 1)): the same to well under a level where a highlight shows, and one
  // transcendental where pow takes two.
  float k = mix(4.0, 96.0, _Glossiness) * 1.442695;
  float highlight = diffuse > 0.0 ? exp2(k * (min(dot(n, h), 1.0) - 1.0)) * _Glossiness * 0.4 : 0.0;
  vec3 lit = albedo.rgb * (u_Ambient.rgb + u_LightColor.rgb * diffuse) + u_LightColor.rgb * highlight;
#ifdef EMISSION
  lit += _EmissionColor.rgb * texture(_EmissionMap, _EmissionMapUv > 0.5 ? v_Uv1 : v_Uv0).rgb;
#endif
  o_Color = vec4(lit, _AlphaMode > 0.5 ? 1.0 : albedo.a);
}
#endif
