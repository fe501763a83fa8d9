/*
 * Builds the GLSL programs through gl2Basic and checks what GL made of them. build_programs
 * empties the global records, builds, and passes each record to program_problems, ending the
 * process at the first that reports anything. It needs a current GL context.
 */
#include "gl_programs.h"

#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "render/glstate.h"
#include "render/shaders.h"

namespace gltest {

void forget_programs() {
  const progpack none = {{-1, -1, -1}, {-1, -1, -1, -1, -1}, ~0u};
  blur_prog = none;
  for (progpack& record : local_progs) record = none;
}

static std::string shader_log(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // Keeps at least one zero byte, so data() is a valid empty string when there is no log.
  std::vector<char> log(length > 0 ? length : 1, 0);
  if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
  return log.data();
}

std::string program_problems(const progpack& record) {
  // The first test catches a record that was never filled, the second a name GL does not know as a
  // program.
  if (record.program == ~0u || !glIsProgram(record.program)) return "no program object\n";
  std::string problems;
  GLuint shaders[4];
  GLsizei count = 0;
  glGetAttachedShaders(record.program, 4, &count, shaders);
  if (count != 2) problems += "attached stages: " + std::to_string(count) + "\n";
  for (GLsizei i = 0; i < count; i++) {
    GLint compiled = GL_FALSE;
    glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
    if (!compiled) problems += "stage does not compile:\n" + shader_log(shaders[i]);
  }
  GLint linked = GL_FALSE;
  glGetProgramiv(record.program, GL_LINK_STATUS, &linked);
  if (!linked) {
    GLint length = 0;
    glGetProgramiv(record.program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(length > 0 ? length : 1, 0);
    if (length > 0) glGetProgramInfoLog(record.program, length, nullptr, log.data());
    problems += std::string("program does not link:\n") + log.data();
  }
  return problems;
}

void build_programs() {
  forget_programs();
  const bool back_end = gl2;
  gl2 = true;
  gl2Basic();
  gl2 = back_end;
  for (const progpack* record : {&blur_prog, &local_progs[0], &local_progs[1], &local_progs[2],
                                 &local_progs[3]}) {
    const std::string problems = program_problems(*record);
    if (problems.empty()) continue;
    // Blur prints as -1: it lies outside local_progs, so subtracting the pointers would have no
    // meaning.
    fprintf(stderr, "program record %d: %s\n",
            record == &blur_prog ? -1 : (int)(record - local_progs), problems.c_str());
    exit(1);
  }
  glUseProgram(0);
  p = &p_dummy;
  gl2_state_cache = -1;
}

}  // namespace gltest
