// A recording seam for GL tests: this file's objects define the GL entry points that the
// rendering code calls, so the test program's own definitions take the place of the
// library's; each records the call while tracing is on and always forwards it to the
// real library.
#ifndef VELL_TEST_GL_TRACE_H
#define VELL_TEST_GL_TRACE_H

#include <GL/gl.h>
#include <string>
#include <vector>

namespace gltrace {

// One indexed or array draw, for tests that look at the indices drawn.
struct draw {
  GLenum mode;
  int first;  // glDrawArrays
  int count;
  const void* indices;  // glDrawElements
};

void start();  // forgets what was recorded and records from here on
std::vector<std::string> stop();  // ends recording and returns the calls, oldest first
const std::vector<draw>& draws();  // the draws recorded since start

// How a pointer argument appears in a recorded call.
std::string ptr(const void* p);

}  // namespace gltrace

#endif
