// The render-to-texture pass of the GLSL back end: a view's playfield drawn into an
// off-screen texture, then put on the window as one quad through the blur program.
#ifndef VELL_RENDER_TO_TEXTURE_H
#define VELL_RENDER_TO_TEXTURE_H

#include "render/rect.h"

class player_handler;
class subtexture_slice;

extern subtexture_slice* rtt_slice;  // the target's texture and the part drawn into; null: none
extern unsigned int rtt_fb;          // its framebuffer object
extern unsigned int rtt_rb;          // its depth renderbuffer
extern int last_pcode;               // 2 x the pixel scale the target was built for; -1: none

// (Re)creates the target for the arena (arenaw x arenah) at di's pixel scale: a square
// power-of-two texture, starting as a one-pixel checkerboard, with a depth renderbuffer.
// An earlier target in slice is released first. When the framebuffer is not complete
// nothing is kept: slice stays null and both names 0, so the pass stays off.
void CreateFrameBuffer(subtexture_slice*& slice, unsigned int& framebuffer,
                       unsigned int& renderbuffer);

// The per-view branch of the frame composition: view i of controller (its shapes
// already in the draw lists) through the target, then composited over the arena.
// Leaves the clear colour dark grey for the frames that follow.
void render_view_to_texture(player_handler* controller, int i);

// Draws slice's texture region stretched over rect (UI units) with the blur program,
// blurred by element 0 of debug_floats. The flag is not consulted.
void splut_texture(subtexture_slice* slice, bool, cpRect rect);

#endif
