/*
 * Builds the GLSL programs and switches between them by state code. gl2Basic loads the shader
 * texts, describes and compiles the stages, and has progpack::init link them in pairs. After that
 * gl2SetState turns a code into a record through prog_for_code, makes it current in p and
 * remembers the code in gl2_state_cache. The build has to come first, because until then the
 * records hold no usable program. Attribute locations are the same in all programs, which lets the
 * vertex arrays be set up without asking which program is in use.
 */
#include "render/shaders.h"

#include <fstream>
#include <sstream>

#include "render/glstate.h"
#include "render/matrix.h"
#include "shell/resource.h"
#include "shell/shell.h"

#define PROGPACK_NONE {{-1, -1, -1}, {-1, -1, -1, -1, -1}, ~0u}

const char* const attribute_names[3] = {"position", "color", "texcoord"};
const char* const uniform_names[5] = {"aspect", "mvp_matrix", "texture", "blur", "blur_texture"};

progpack blur_prog = PROGPACK_NONE;
progpack local_progs[4] = {PROGPACK_NONE, PROGPACK_NONE, PROGPACK_NONE, PROGPACK_NONE};
progpack p_dummy = PROGPACK_NONE;
progpack* p = &p_dummy;
int gl2_state_cache = -1;

single_shader::single_shader(GLenum t) : type(t), id(~0u) {}

// Logs are fetched and dropped: a broken stage shows up as a program that draws nothing.
static void drain_log(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length counts the terminating null, so 0 means there is no log at all.
  if (length <= 0) return;
  std::vector<char> log(length);
  if (program) glGetProgramInfoLog(object, length, nullptr, log.data());
  else glGetShaderInfoLog(object, length, nullptr, log.data());
}

// The null length array makes GL read each source up to its terminating null, so the strings
// behind sources must still be alive here.
void single_shader::compile(const char*) {
  id = glCreateShader(type);
  glShaderSource(id, (GLsizei)sources.size(), sources.data(), nullptr);
  glCompileShader(id);
  drain_log(id, false);
}

// Both stages must already be compiled, since their ids are attached as they stand. The record
// must still hold -1 in its locations: entries that are already set are skipped, which is also how
// a name listed by both stages is handled once.
void progpack::init(single_shader& vs, single_shader& fs, const char*) {
  std::vector<int> attributes = vs.attributes, uniforms = vs.uniforms;
  stl_push(attributes, fs.attributes);
  stl_push(uniforms, fs.uniforms);

  program = glCreateProgram();
  glAttachShader(program, vs.id);
  glAttachShader(program, fs.id);
  for (int a : attributes) {
    if (attrib[a] != s_invalid) continue;
    attrib[a] = a;
    glBindAttribLocation(program, a, attribute_names[a]);
  }
  // Every program binds the three names alike, so a pointer call needs no program.
  for (int a = 0; a < 3; a++) attrib[a] = a;
  // Bound attribute locations take effect only at linking, and uniform locations exist only after
  // it, so this call has to stay between the two loops.
  glLinkProgram(program);
  drain_log(program, true);

  // glUniform1i writes to the program in use, so the program is made current before its samplers
  // are set.
  glUseProgram(program);
  for (int u : uniforms) {
    if (uniform[u] != s_invalid) continue;
    // A uniform the linker dropped gives -1, and GL silently ignores a write to that location.
    uniform[u] = glGetUniformLocation(program, uniform_names[u]);
    if (u == 2) {
      glActiveTexture(GL_TEXTURE0);
      glUniform1i(uniform[u], 0);
    } else if (u == 4) {
      glUniform1i(uniform[u], 1);
    }
  }
  glEnableVertexAttribArray(attrib[0]);  // positions are always given
}

std::string string_from_internal(std::string name) {
  char path[resource_path_bytes];
  internalPath(path, name.c_str(), 0, 0);
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The switches go in front of a file's text, each as a source string of its own.
static const char* const USE_TEXTURE = "#define USE_TEXTURE 1\n";
static const char* const USE_MATRICES = "#define USE_MATRICES 1\n";
static const char* const MINIMAL = "#define MINIMAL 1\n";

// These values index attribute_names and uniform_names, and init tests 2 and 4 for the samplers,
// so the orders must change together.
enum { A_POSITION, A_COLOR, A_TEXCOORD };
enum { U_ASPECT, U_MVP, U_TEXTURE, U_BLUR, U_BLUR_TEXTURE };

static void describe(single_shader& s, std::vector<const char*> sources,
                     std::vector<int> attributes, std::vector<int> uniforms) {
  s.sources = sources;
  s.attributes = attributes;
  s.uniforms = uniforms;
}

void gl2Basic() {
  if (!gl2) return;
  single_shader position01(GL_VERTEX_SHADER), color01(GL_FRAGMENT_SHADER);
  single_shader position11(GL_VERTEX_SHADER), color11(GL_FRAGMENT_SHADER);
  single_shader mposition(GL_VERTEX_SHADER), mposition_textured(GL_VERTEX_SHADER);
  single_shader blurposition(GL_VERTEX_SHADER), blurcolor(GL_FRAGMENT_SHADER);

  // The source lists point into these until the stages are compiled.
  const std::string vertex = string_from_internal("position.vsh");
  const std::string fragment = string_from_internal("color.fsh");
  const std::string blur = string_from_internal("blurcolor.fsh");
  const char* vsh = vertex.c_str();
  const char* fsh = fragment.c_str();

  describe(position01, {vsh}, {A_POSITION, A_COLOR}, {U_ASPECT});
  describe(color01, {fsh}, {}, {});
  describe(position11, {USE_TEXTURE, vsh}, {A_POSITION, A_COLOR, A_TEXCOORD}, {U_ASPECT});
  describe(color11, {USE_TEXTURE, fsh}, {}, {U_TEXTURE});
  describe(mposition, {USE_MATRICES, vsh}, {A_POSITION, A_COLOR}, {U_ASPECT, U_MVP});
  describe(mposition_textured, {USE_MATRICES, USE_TEXTURE, vsh},
           {A_POSITION, A_COLOR, A_TEXCOORD}, {U_ASPECT, U_MVP});
  describe(blurposition, {MINIMAL, USE_TEXTURE, vsh}, {A_POSITION, A_TEXCOORD}, {U_ASPECT});
  describe(blurcolor, {blur.c_str()}, {}, {U_TEXTURE, U_BLUR, U_BLUR_TEXTURE});

  // Eight stages make five programs: color01 and color11 each serve a plain program and one with
  // matrices, so they are compiled once and attached twice.
  blurposition.compile("blurposition");
  blurcolor.compile("blurcolor");
  blur_prog.init(blurposition, blurcolor, "blur");

  position01.compile("position01");
  color01.compile("color01");
  position11.compile("position11");
  color11.compile("color11");
  mposition.compile("mposition11");
  mposition_textured.compile("mposition11");
  local_progs[0].init(position01, color01, "_");
  local_progs[1].init(position11, color11, "t");
  local_progs[2].init(mposition, color01, "m");
  local_progs[3].init(mposition_textured, color11, "mt");
}

// The matrix bit adds 2 and the texture bit adds 1: code 5 gives record 3, and so does code 7,
// since the colour bit selects nothing. The blur bit wins over the rest.
progpack* prog_for_code(unsigned int code) {
  if (code & STATE_BLUR) return &blur_prog;
  return &local_progs[(code & STATE_MATRICES ? 2 : 0) + (code & STATE_TEXCOORDS ? 1 : 0)];
}

static void attrib_array(int location, bool on) {
  if (on) glEnableVertexAttribArray(location);
  else glDisableVertexAttribArray(location);
}

// Setting gl2_state_cache to a negative value forces the next call to apply its code in full.
void gl2SetState(unsigned int code) {
  if (gl2_state_cache >= 0 && code == (unsigned int)gl2_state_cache) return;
  gl2_state_cache = (int)code;
  p = prog_for_code(code);
  attrib_array(p->attrib[2], code & STATE_TEXCOORDS);
  glUseProgram(p->program);
  attrib_array(p->attrib[1], code & STATE_COLORS);
  // Programs where mvp_matrix was found leave their uniforms to mesa_sync; the others need only
  // aspect. Either way this follows glUseProgram, because uniforms go to the program in use.
  if (p->uniform[1] != s_invalid) mesa_sync();
  else glUniform1f(p->uniform[0], (float)aspect);
}
