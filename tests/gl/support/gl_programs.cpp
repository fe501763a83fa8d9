#include "gl_programs.h"

#include <stdio.h>
#include <stdlib.h>

#include "render/glstate.h"
#include "render/shaders.h"

namespace gltest {

static const char* const vertex_source =
    "attribute vec4 position;\n"
    "#ifndef MINIMAL\n"
    "attribute vec4 color;\n"
    "#endif\n"
    "#ifdef USE_TEXTURE\n"
    "attribute vec2 texcoord;\n"
    "varying vec2 uv;\n"
    "#endif\n"
    "uniform float aspect;\n"
    "#ifdef USE_MATRICES\n"
    "uniform mat4 mvp_matrix;\n"
    "#endif\n"
    "varying vec4 tint;\n"
    "void main() {\n"
    "#ifdef USE_MATRICES\n"
    "  gl_Position = mvp_matrix * position;\n"
    "#else\n"
    "  gl_Position = vec4(position.x * aspect, position.y, 0.0, 1.0);\n"
    "#endif\n"
    "#ifdef MINIMAL\n"
    "  tint = vec4(1.0);\n"
    "#else\n"
    "  tint = color;\n"
    "#endif\n"
    "#ifdef USE_TEXTURE\n"
    "  uv = texcoord;\n"
    "#endif\n"
    "}\n";

static const char* const fragment_source =
    "varying vec4 tint;\n"
    "#ifdef USE_TEXTURE\n"
    "uniform sampler2D texture;\n"
    "varying vec2 uv;\n"
    "#endif\n"
    "void main() {\n"
    "#ifdef USE_TEXTURE\n"
    "  gl_FragColor = tint * texture2D(texture, uv);\n"
    "#else\n"
    "  gl_FragColor = tint;\n"
    "#endif\n"
    "}\n";

static const char* const blur_source =
    "varying vec4 tint;\n"
    "varying vec2 uv;\n"
    "uniform sampler2D texture;\n"
    "uniform sampler2D blur_texture;\n"
    "uniform float blur;\n"
    "void main() {\n"
    "  gl_FragColor = mix(texture2D(texture, uv), texture2D(blur_texture, uv), blur);\n"
    "}\n";

static const char* const TEXTURE = "#define USE_TEXTURE 1\n";
static const char* const MATRICES = "#define USE_MATRICES 1\n";
static const char* const MINIMAL = "#define MINIMAL 1\n";

static single_shader stage(GLenum type, std::vector<const char*> sources,
                           std::vector<int> attributes, std::vector<int> uniforms) {
  single_shader s(type);
  s.sources = sources;
  s.attributes = attributes;
  s.uniforms = uniforms;
  s.compile("test");
  return s;
}

void link_test_programs() {
  const progpack none = {{-1, -1, -1}, {-1, -1, -1, -1, -1}, ~0u};
  blur_prog = none;
  for (progpack& record : local_progs) record = none;

  // Attribute indices: 0 position, 1 color, 2 texcoord. Uniform indices: 0 aspect,
  // 1 mvp_matrix, 2 texture, 3 blur, 4 blur_texture.
  single_shader blurposition =
      stage(GL_VERTEX_SHADER, {MINIMAL, TEXTURE, vertex_source}, {0, 2}, {0});
  single_shader blurcolor = stage(GL_FRAGMENT_SHADER, {blur_source}, {}, {2, 3, 4});
  blur_prog.init(blurposition, blurcolor, "blur");

  single_shader position01 = stage(GL_VERTEX_SHADER, {vertex_source}, {0, 1}, {0});
  single_shader color01 = stage(GL_FRAGMENT_SHADER, {fragment_source}, {}, {});
  single_shader position11 =
      stage(GL_VERTEX_SHADER, {TEXTURE, vertex_source}, {0, 1, 2}, {0});
  single_shader color11 = stage(GL_FRAGMENT_SHADER, {TEXTURE, fragment_source}, {}, {2});
  single_shader mposition =
      stage(GL_VERTEX_SHADER, {MATRICES, vertex_source}, {0, 1}, {0, 1});
  single_shader mposition_textured =
      stage(GL_VERTEX_SHADER, {MATRICES, TEXTURE, vertex_source}, {0, 1, 2}, {0, 1});
  local_progs[0].init(position01, color01, "_");
  local_progs[1].init(position11, color11, "t");
  local_progs[2].init(mposition, color01, "m");
  local_progs[3].init(mposition_textured, color11, "mt");

  // The game drops the logs; a test that drew with a broken stand-in would prove nothing.
  for (const progpack* record : {&blur_prog, &local_progs[0], &local_progs[1], &local_progs[2],
                                 &local_progs[3]}) {
    GLint linked = GL_FALSE;
    glGetProgramiv(record->program, GL_LINK_STATUS, &linked);
    if (linked) continue;
    char log[2048] = "";
    glGetProgramInfoLog(record->program, sizeof log, nullptr, log);
    fprintf(stderr, "test program %u does not link:\n%s\n", record->program, log);
    exit(1);
  }
  glUseProgram(0);
  p = &p_dummy;
  gl2_state_cache = -1;
}

}  // namespace gltest
