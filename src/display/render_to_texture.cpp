/*
 * Builds an off-screen target and sends a view through it on the way to the window.
 * CreateFrameBuffer sizes the texture from the arena and records in the slice which part of it is
 * used; it therefore needs arenaw and arenah set first. render_view_to_texture replays the already
 * filled draw lists into that part, then hands the slice to splut_texture, which draws it as one
 * quad. A null slice is the sign that there is no target, and the frame code tests it before
 * choosing this path.
 */
#include "display/render_to_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <stdint.h>

#include <vector>

#include "display/display.h"
#include "display/frame.h"
#include "game/player_handler.h"
#include "render/glstate.h"
#include "render/pile.h"
#include "render/shaders.h"
#include "shell/shell.h"
#include "texture/slice.h"

subtexture_slice* rtt_slice = nullptr;
unsigned int rtt_fb = 0;
unsigned int rtt_rb = 0;
int last_pcode = -1;

// slice must not be null. The handles are taken by reference so that the caller's own copies are
// reset along with the objects.
static void release_target(subtexture_slice*& slice, unsigned int& framebuffer,
                           unsigned int& renderbuffer) {
  // The record shares its texture name and never deletes it itself.
  glDeleteTextures(1, &slice->texture);
  delete slice;
  slice = nullptr;
  glDeleteFramebuffersEXT(1, &framebuffer);
  framebuffer = 0;
  glDeleteRenderbuffersEXT(1, &renderbuffer);
  renderbuffer = 0;
}

void CreateFrameBuffer(subtexture_slice*& slice, unsigned int& framebuffer,
                       unsigned int& renderbuffer) {
  if (slice) release_target(slice, framebuffer, renderbuffer);

  // The smallest power of two, from 2 up, that holds both sides: an 800 x 600 arena gives 1024,
  // and n is 2048 at scale 2.
  int side = 2;
  while (side < arenah || side < arenaw) side *= 2;
  const int scale = di->pixel_scale;
  const int n = side * scale;

  // A checkerboard shows at once any part of the target that a frame failed to cover.
  std::vector<uint8_t> pixels((size_t)n * n * 4);
  for (int r = 0; r < n; r++)
    for (int c = 0; c < n; c++) {
      uint8_t* texel = &pixels[((size_t)r * n + c) * 4];
      const uint8_t v = (r + c) % 2 == 0 ? 255 : 0;
      texel[0] = texel[1] = texel[2] = v;
      texel[3] = 255;
    }

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, n, n, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Only level 0 exists, and the default minifying filter wants mipmaps, without which the texture
  // would be incomplete.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  // GL has its own copy by now. Swapping with an empty vector really frees the memory, 4 MB for n
  // = 1024, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(pixels);

  slice = new subtexture_slice;
  slice->texture = texture;
  slice->left = 0;
  slice->top = 0;
  // 800 x 600 in a 1024 texture gives 0.78125 and 0.5859375.
  slice->right = (float)((double)arenaw * scale / n);
  slice->bottom = (float)((double)arenah * scale / n);

  glGenFramebuffersEXT(1, &framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
  glGenRenderbuffersEXT(1, &renderbuffer);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, renderbuffer);
  // The depth buffer has the texture's size because this extension calls for attachments of equal
  // dimensions.
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, n, n);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                               renderbuffer);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture,
                            0);
  const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // Drawing into an incomplete framebuffer would leave the playfield blank.
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) release_target(slice, framebuffer, renderbuffer);
}

void render_view_to_texture(player_handler* controller, int i) {
  const int scale = di->pixel_scale;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, rtt_fb);
  // Covers exactly the part of the texture that the slice's right and bottom mark out.
  glViewport(0, 0, scale * arenaw, scale * arenah);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearColor(0.15f, 0.15f, 0.15f, 1);
  controller->apply_camera(false);
  draw_all_arrays(controller);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // The composite is drawn on the window, so its viewport must be back before splut_texture runs.
  glViewport(0, 0, surfacew, surfaceh);

  debug_floats[0] = 0.0;  // the composite is never blurred, whatever the wheel says
  // display_geometry_for sets arena.x to 0, so both choices give the same place.
  const cpRect r = {i == 0 ? -arena.x : arena.x, arena.y, arena.hw, arena.hh};
  splut_texture(rtt_slice, true, r);
}

void splut_texture(subtexture_slice* slice, bool, cpRect rect) {
  quadpile quad;
  quad.push4(rect, false, 0, slice);
  quadpile::megaIndexEnsure(6);
  gl2SetState(STATE_TEXCOORDS | STATE_BLUR);
  // glUniform1f acts on the program in use, so the state call has to come first.
  glUniform1f(p->uniform[3], (float)debug_floats[0]);
  glBindTexture(GL_TEXTURE_2D, slice->texture);
  const char* base = (const char*)quad.data();
  // A vertex is four floats, 16 bytes: position first, texture coordinates from byte 8. The
  // pointers lead into the local quad, which must outlive the draw call.
  tqVertexPointer(2, GL_FLOAT, 16, base);
  tqTexCoordPointer(2, GL_FLOAT, 16, base + 8);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, quadpile::megaIndex.data());
}
