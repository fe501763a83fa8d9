// The game's GLSL programs for GL tests of the GLSL back end, built by gl2Basic from the
// shader files in the resource folder, with the compile and link checks the game skips.
#ifndef VELL_TEST_GL_PROGRAMS_H
#define VELL_TEST_GL_PROGRAMS_H

#include <string>

struct progpack;

namespace gltest {

// Builds blur_prog and local_progs[0..3] into the current GL context from fresh records
// (gl2 on for the call only). Ends the test program with the logs if any stage fails to
// compile or any program fails to link: a test drawing with a broken program would prove
// nothing. Leaves p at p_dummy and no state code applied.
void build_programs();

// Sets the five records back to every field -1, as they are before start-up.
void forget_programs();

// "" when the program linked and each of its attached stages compiled; otherwise what
// failed, with the GL logs.
std::string program_problems(const progpack& record);

}  // namespace gltest

#endif
