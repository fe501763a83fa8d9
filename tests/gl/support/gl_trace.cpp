/*
 * Stands between the rendering code and the GL library. Each wrapper has the name and signature of
 * a GL function, adds a line of text to a shared list while tracing is on, and passes its
 * arguments on unchanged. start empties the lists and sets the flag, and stop clears the flag and
 * returns the text; the two draw wrappers also keep their arguments as data for draws. The lists
 * are plain globals without a lock, so traced calls must come from one thread.
 */
#include "gl_trace.h"

#include <dlfcn.h>
#include <stdarg.h>
#include <stdio.h>

namespace gltrace {

static bool on = false;
static std::vector<std::string> calls;
static std::vector<draw> draw_list;

void start() {
  calls.clear();
  draw_list.clear();
  on = true;
}

// Returns a copy, so a later start does not change a result already taken. draw_list is left as it
// is, so draws still works after stop.
std::vector<std::string> stop() {
  on = false;
  return calls;
}

// A reference to the live list: the next start empties it, and a further traced draw may move its
// elements.
const std::vector<draw>& draws() { return draw_list; }

// Uses the same %p as the wrappers, so the text can be compared with a recorded pointer argument.
std::string ptr(const void* p) {
  char text[32];
  snprintf(text, sizeof text, "%p", p);
  return text;
}

// Gives the name of a listed value and hex for the rest: 4 becomes GL_TRIANGLES, while
// GL_LINE_STRIP, which is not listed, becomes 0x3. Only the number is known here, so two names
// with one value cannot both be listed; the duplicate case would not compile.
static std::string e(GLenum value) {
  switch (value) {
// #n takes the argument before macro expansion, so the text is the GL name, while the case label
// expands to its number.
#define NAME(n) \
  case n: return #n;
    NAME(GL_TEXTURE_2D) NAME(GL_DEPTH_TEST) NAME(GL_BLEND) NAME(GL_VERTEX_ARRAY)
    NAME(GL_COLOR_ARRAY) NAME(GL_TEXTURE_COORD_ARRAY) NAME(GL_FLOAT) NAME(GL_UNSIGNED_BYTE)
    NAME(GL_UNSIGNED_SHORT) NAME(GL_TRIANGLES) NAME(GL_LINES) NAME(GL_POINTS)
    NAME(GL_MODELVIEW) NAME(GL_PROJECTION) NAME(GL_VERTEX_SHADER) NAME(GL_FRAGMENT_SHADER)
    NAME(GL_FRAMEBUFFER_EXT)
#undef NAME
  }
  char text[16];
  snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// The attribute lets the compiler check each format against its arguments. It sits on a separate
// declaration because GCC does not accept it in this place on a definition.
static void record(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void record(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  // Text beyond 255 characters is cut off rather than written past the buffer.
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  calls.push_back(text);
}

}  // namespace gltrace

using namespace gltrace;

// RTLD_NEXT searches the objects loaded after this one, so it finds the library's function; a
// plain lookup could return the wrapper itself and recurse without end. The static pointer means
// one lookup per wrapper, and decltype takes the signature from the GL header.
#define REAL(name) static auto real = (decltype(&::name))dlsym(RTLD_NEXT, #name)

extern "C" {

// C linkage gives the plain symbol name that callers link against. The string from e lives until
// the end of the full expression, so its c_str() stays valid throughout record.
void glEnable(GLenum cap) {
  REAL(glEnable);
  if (on) record("glEnable(%s)", e(cap).c_str());
  real(cap);
}

void glDisable(GLenum cap) {
  REAL(glDisable);
  if (on) record("glDisable(%s)", e(cap).c_str());
  real(cap);
}

void glEnableClientState(GLenum array) {
  REAL(glEnableClientState);
  if (on) record("glEnableClientState(%s)", e(array).c_str());
  real(array);
}

void glDisableClientState(GLenum array) {
  REAL(glDisableClientState);
  if (on) record("glDisableClientState(%s)", e(array).c_str());
  real(array);
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  REAL(glVertexPointer);
  if (on) record("glVertexPointer(%d, %s, %d, %p)", size, e(type).c_str(), stride, pointer);
  real(size, type, stride, pointer);
}

void glColorPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  REAL(glColorPointer);
  if (on) record("glColorPointer(%d, %s, %d, %p)", size, e(type).c_str(), stride, pointer);
  real(size, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
  REAL(glTexCoordPointer);
  if (on) record("glTexCoordPointer(%d, %s, %d, %p)", size, e(type).c_str(), stride, pointer);
  real(size, type, stride, pointer);
}

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  REAL(glColor4f);
  // %g drops trailing zeros, so 1.0f is recorded as 1 and 0.75f as 0.75; expected strings must be
  // written that way.
  if (on) record("glColor4f(%g, %g, %g, %g)", r, g, b, a);
  real(r, g, b, a);
}

void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
  REAL(glColor4ub);
  if (on) record("glColor4ub(%d, %d, %d, %d)", r, g, b, a);
  real(r, g, b, a);
}

void glBindTexture(GLenum target, GLuint texture) {
  REAL(glBindTexture);
  if (on) record("glBindTexture(%s, %u)", e(target).c_str(), texture);
  real(target, texture);
}

void glLineWidth(GLfloat width) {
  REAL(glLineWidth);
  if (on) record("glLineWidth(%g)", width);
  real(width);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  REAL(glDrawArrays);
  if (on) {
    record("glDrawArrays(%s, %d, %d)", e(mode).c_str(), first, count);
    // An array draw stores null indices, and an indexed draw stores 0 as first.
    draw_list.push_back({mode, first, count, nullptr});
  }
  real(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const GLvoid* indices) {
  REAL(glDrawElements);
  if (on) {
    record("glDrawElements(%s, %d, %s, %p)", e(mode).c_str(), count, e(type).c_str(), indices);
    draw_list.push_back({mode, 0, count, indices});
  }
  real(mode, count, type, indices);
}

void glUseProgram(GLuint program) {
  REAL(glUseProgram);
  if (on) record("glUseProgram(%u)", program);
  real(program);
}

void glEnableVertexAttribArray(GLuint index) {
  REAL(glEnableVertexAttribArray);
  if (on) record("glEnableVertexAttribArray(%u)", index);
  real(index);
}

void glDisableVertexAttribArray(GLuint index) {
  REAL(glDisableVertexAttribArray);
  if (on) record("glDisableVertexAttribArray(%u)", index);
  real(index);
}

void glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                           GLsizei stride, const void* pointer) {
  REAL(glVertexAttribPointer);
  if (on)
    record("glVertexAttribPointer(%u, %d, %s, %d, %d, %p)", index, size, e(type).c_str(),
           normalized, stride, pointer);
  real(index, size, type, normalized, stride, pointer);
}

void glVertexAttrib4f(GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  REAL(glVertexAttrib4f);
  if (on) record("glVertexAttrib4f(%u, %g, %g, %g, %g)", index, x, y, z, w);
  real(index, x, y, z, w);
}

void glUniform1f(GLint location, GLfloat v0) {
  REAL(glUniform1f);
  if (on) record("glUniform1f(%d, %g)", location, v0);
  real(location, v0);
}

void glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose,
                        const GLfloat* value) {
  REAL(glUniformMatrix4fv);
  // The matrix values are left out of the text; a test that needs them reads the uniform back from
  // GL.
  if (on) record("glUniformMatrix4fv(%d, %d, %d)", location, count, transpose);
  real(location, count, transpose, value);
}

void glUniform1i(GLint location, GLint v0) {
  REAL(glUniform1i);
  if (on) record("glUniform1i(%d, %d)", location, v0);
  real(location, v0);
}

GLuint glCreateShader(GLenum type) {
  REAL(glCreateShader);
  if (on) record("glCreateShader(%s)", e(type).c_str());
  return real(type);
}

GLuint glCreateProgram() {
  REAL(glCreateProgram);
  // Recorded before the real call, so the new program's name is not in the trace.
  if (on) record("glCreateProgram()");
  return real();
}

void glBindFramebufferEXT(GLenum target, GLuint framebuffer) {
  REAL(glBindFramebufferEXT);
  if (on) record("glBindFramebufferEXT(%s, %u)", e(target).c_str(), framebuffer);
  real(target, framebuffer);
}

void glDeleteTextures(GLsizei n, const GLuint* names) {
  REAL(glDeleteTextures);
  // Only the first name is recorded, and with n at 0 the array is not read at all.
  if (on) record("glDeleteTextures(%d, %u)", n, n > 0 ? names[0] : 0);
  real(n, names);
}

void glDeleteFramebuffersEXT(GLsizei n, const GLuint* names) {
  REAL(glDeleteFramebuffersEXT);
  if (on) record("glDeleteFramebuffersEXT(%d, %u)", n, n > 0 ? names[0] : 0);
  real(n, names);
}

void glDeleteRenderbuffersEXT(GLsizei n, const GLuint* names) {
  REAL(glDeleteRenderbuffersEXT);
  if (on) record("glDeleteRenderbuffersEXT(%d, %u)", n, n > 0 ? names[0] : 0);
  real(n, names);
}

void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) {
  REAL(glViewport);
  if (on) record("glViewport(%d, %d, %d, %d)", x, y, w, h);
  real(x, y, w, h);
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  REAL(glClearColor);
  if (on) record("glClearColor(%g, %g, %g, %g)", r, g, b, a);
  real(r, g, b, a);
}

void glMatrixMode(GLenum mode) {
  REAL(glMatrixMode);
  if (on) record("glMatrixMode(%s)", e(mode).c_str());
  real(mode);
}

}  // extern "C"
