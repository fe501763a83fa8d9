// Stand-in GLSL programs for GL tests of the GLSL back end: the five program records
// linked from small test shaders with the same stages, switches, attributes and
// uniforms as the game's, drawing flat or textured colour under the matrix product.
#ifndef VELL_TEST_GL_PROGRAMS_H
#define VELL_TEST_GL_PROGRAMS_H

namespace gltest {

// Links blur_prog and local_progs[0..3] into the current GL context, from fresh records.
// Leaves p at p_dummy and no state code applied.
void link_test_programs();

}  // namespace gltest

#endif
