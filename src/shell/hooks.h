// The shell's calls upward: everything in a higher subsystem that start-up, the frame
// loop and the event router reach. The shell knows the rest of the system only through
// this header; each folder that defines one of these includes it.
#ifndef VELL_HOOKS_H
#define VELL_HOOKS_H

#include <SDL.h>
#include <stdint.h>

#include "physics/physics.h"

// --- The program (game/) --------------------------------------------------------------
// Once, after the window, the audio stream and GL are up, before the first frame.
void program_init();
// Every drawn frame, before display.
void program_update();
// Every key-up, and every key-down that no focused widget, Escape, F7 or an open menu
// took.
void program_eventkey(SDL_Event& event);
// Every joystick axis, hat and button event.
void program_eventjoy(SDL_Event& event);
// Mouse motion and release, and a press that no widget took.
void program_eventmouse(SDL_Event& event);
// From Quit, after SDL_Quit and just before the process exits.
void AboutToQuit();
// While it is set only the automata run.
extern bool game_halt;
// F7 with no widget focused: flips game_halt, except under a match's result, which
// stands once shown.
void toggle_halt();
// A screen sets it to a player (0 or 1) to ask for the control menu; after routing a
// key-down the router opens that player's menu and sets it back to -1 (none).
extern int want_menu;

// --- The screens (automata/) ----------------------------------------------------------
// Escape with no widget focused: the current screen backs out; with none, the run ends.
void BackOut();

// --- The control menu (ui/) -----------------------------------------------------------
// Builds or rebuilds the menu that was asked for: before the first frame, and after
// every event that a widget took.
void program_interface();
// Hit boxes of every widget; the router point-queries it on a mouse press.
extern cpSpace* uiSpace;
// Cleared before each event is routed; set by the widget that takes it.
extern bool clickConnected;
// Point-query callbacks for a mouse press: a widget that takes it sets clickConnected.
// data is the wheel notch count as an integer (0 for the middle button).
void clicked(cpShape* shape, void* data);
void wheeled(cpShape* shape, void* data);
// On each key-down: a focused widget receives it before anything else.
bool ui_has_focus();
void ui_focus_key(unsigned short unicode, SDLKey sym);
// After a key-down that asked for it (want_menu): the device screen for a player, in
// place of any menu showing. While a menu shows, the cursor is visible and the text
// screen hidden.
void open_menu(int player);
// Escape while a menu shows: clears it, ending a capture still waiting for input.
void close_menu();
// On each key-down: true while a menu shows.
bool menu_open();
// A key-down while a menu shows (not Escape or F7): only a running binding capture sees it.
void menu_eventkey(SDL_Event& event);

// --- Display (display/) ---------------------------------------------------------------
// Once from initGL. Hides the cursor, resets the GL state caches and matrix stack, loads
// the UI font, the atlases and the text-screen font, sets the clear colour to black and
// works out the window geometry; on the GLSL back end it also builds the
// render-to-texture target. A missing data file ends in its fatal screen.
void display_init();
// Every drawn frame, after program_update and before the buffer swap.
void display();

// --- Sound (audio/) -------------------------------------------------------------------
// Once, after the audio device is opened and before it is unpaused.
void audio_init();
// On SDL's audio thread, whenever the device needs the next buffer.
void audio_callback(void* userdata, uint8_t* buffer, int length_in_bytes);

// --- The UI font (text/) -------------------------------------------------------------
// From recreate_surface, while the old context is still current: deletes the glyph
// atlases and forgets the glyphs, which the next text drawn makes again.
void dropFontAtlases();
// From recreate_surface, once the new context is up: the UI font takes its size for the
// new window height; nothing happens before the font is loaded.
void resizeUiFont(int window_height);

// --- Textures (texture/) --------------------------------------------------------------
// From recreate_surface, once the new GL context is up: every registered texture loads
// its pixels again.
void reconstruct_textures();

#endif
