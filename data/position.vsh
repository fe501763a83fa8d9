// Vertex stage of every program. Switch lines come in front of this text, so it has no
// #version line (which would have to come first): it is GLSL 1.10, the default.
//   USE_TEXTURE   pass texture coordinates on
//   USE_MATRICES  transform by mvp_matrix (projection x model-view); without it the
//                 position is in UI units under an identity model-view
//   MINIMAL       no colour input (the render-to-texture composite has none)

attribute vec4 position;
#ifndef MINIMAL
attribute vec4 color;
varying vec4 tint;
#endif
#ifdef USE_TEXTURE
attribute vec2 texcoord;
varying vec2 uv;
#endif

uniform float aspect;  // window height over width
#ifdef USE_MATRICES
uniform mat4 mvp_matrix;
#endif

void main() {
#ifdef USE_MATRICES
  gl_Position = mvp_matrix * position;
#else
  // The UI projection: x scaled by the aspect, depth from [-5, 1] as the ortho box has it.
  gl_Position = vec4(position.x * aspect, position.y, -(position.z + 2.0) / 3.0, 1.0);
#endif
#ifndef MINIMAL
  tint = color;
#endif
#ifdef USE_TEXTURE
  uv = texcoord;
#endif
}
