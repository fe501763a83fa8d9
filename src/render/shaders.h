// Shader programs of the GLSL back end: one record per linked program, and the state
// code that picks the program and the attribute arrays for the next draw.
#ifndef VELL_SHADERS_H
#define VELL_SHADERS_H

#include <GL/gl.h>
#include <string>
#include <vector>

// What the next draw needs, as a sum of bits.
enum {
  STATE_TEXCOORDS = 1,  // texture-coordinate array on; textured program
  STATE_COLORS = 2,     // per-vertex colour array on (selects no program)
  STATE_MATRICES = 4,   // program with the mvp_matrix uniform
  STATE_BLUR = 8,       // blur program, whatever the other bits
};

const int s_invalid = -1;  // no attribute or uniform location

extern const char* const attribute_names[3];  // index = generic attribute location
extern const char* const uniform_names[5];

// One stage while the programs are built. The GL shader object outlives the record.
struct single_shader {
  std::vector<const char*> sources;  // handed to the compiler in this order
  std::vector<int> attributes;       // indices into attribute_names
  std::vector<int> uniforms;         // indices into uniform_names
  GLenum type;
  GLuint id;

  explicit single_shader(GLenum type);
  void compile(const char* name);
};

// A linked program with its locations; a static record starts with every field -1.
struct progpack {
  int attrib[3];   // "position", "color", "texcoord"
  int uniform[5];  // "aspect", "mvp_matrix", "texture", "blur", "blur_texture"
  GLuint program;

  // Links vs and fs, binds their attributes to their fixed locations, looks up their
  // uniforms and points the samplers at units 0 and 1. Leaves the program in use.
  void init(single_shader& vs, single_shader& fs, const char* name);
};

extern progpack blur_prog;
extern progpack local_progs[4];  // "_", "t" (textured), "m" (matrices), "mt"
extern progpack p_dummy;         // every field -1: current before any state code
extern progpack* p;              // the current program record
extern int gl2_state_cache;      // last state code applied; -1 = none

template <class T>
void stl_push(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Builds the five programs from the resource files "position.vsh", "color.fsh" and
// "blurcolor.fsh"; does nothing on the fixed-function back end. Compile and link errors
// are not reported: a broken program draws nothing.
void gl2Basic();
// Makes the program and attribute arrays for code current and uploads its uniforms;
// free when code is the one applied last.
void gl2SetState(unsigned int code);
progpack* prog_for_code(unsigned int code);

// The whole content of a resource file; "" when it cannot be found or read.
std::string string_from_internal(std::string name);

#endif
