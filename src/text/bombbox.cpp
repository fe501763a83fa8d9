/*
 * Puts a last message before the user and ends the process. BombBox writes it to standard error
 * first, then clears the window, draws the lines that bomb_lines returns and waits for a key or
 * close event to call Quit(1). FileBombBox words a message and hands it on. bomb_lines gets its
 * measuring function as a parameter, so the wrapping itself needs neither font nor GL.
 */
#include "text/bombbox.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include <SDL.h>

#include "render/glstate.h"
#include "render/immediate.h"
#include "render/matrix.h"
#include "shell/shell.h"
#include "text/font.h"

const char* const bomb_reference_text =
    "(Press a key or gamepad button to set the highlighted control)";

static const size_t kLineMax = 512;

std::vector<std::string> bomb_lines(std::string message, float reference_width,
                                    const std::function<float(const char*)>& width) {
  std::vector<std::string> lines;
  const float half_limit = reference_width / 2 + 36;
  char line[kLineMax + 1];
  while (!message.empty()) {
    memset(line, 0, sizeof line);
    const size_t n = std::min(message.size(), kLineMax);
    size_t used = n;
    // "ab\n" gives "ab" with used at 2; the newline left over is then taken alone at i == 0 and
    // gives the empty line.
    for (size_t i = 0; i < n; i++) {
      const char c = message[i];
      if (c == '\n') {
        // A final newline after some text stays behind to give one empty line.
        if (i == 0) used = 1;
        else if (i == message.size() - 1) used = i;
        else used = i + 1;
        break;
      }
      line[i] = c;
      // Skipping i == 0 keeps used at 1 or more, so each pass shortens message and the outer loop
      // ends.
      if (i > 0 && width(line) / 2 > half_limit) {
        line[i] = 0;
        used = i;
        break;
      }
    }
    lines.push_back(line);
    message.erase(0, used);
  }
  return lines;
}

void BombBox(std::string message) {
  fprintf(stderr, "FATAL ERROR\n%s", message.c_str());
  fflush(stderr);
  if (!uiFont) Quit(1);

  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  tqLoadIdentity();
  orthoText();
  const float reference = textPixelWidth(bomb_reference_text);
  const float h = uiFontHeight;
  tqColor4f(0, 0, 0, 1);
  ftglColor4f(0, 0, 0, 1);

  tqTranslatef(-reference / 2, 200, 0);
  uiFont->Render("FATAL ERROR");
  // The moves add up: with h at 20 the title sits at 200 and the first message line at 160.
  tqTranslatef(0, -h, 0);
  tqTranslatef(0, -h, 0);
  for (const std::string& line : bomb_lines(message, reference, textPixelWidth)) {
    uiFont->Render(line.c_str());
    tqTranslatef(0, -h, 0);
  }
  uiFont->Render("The program must shut down.");
  tqTranslatef(0, -h, 0);
  tqTranslatef(0, -h, 0);
  uiFont->Render("Press any key to continue.");
  SDL_GL_SwapBuffers();

  for (;;) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_KEYDOWN || event.type == SDL_QUIT) Quit(1);
  }
}

void FileBombBox(std::string path) {
  if (path.empty()) BombBox(std::string("An internal file could not be opened.") + "\n");
  BombBox("Could not open file:\n" + path + "\n");
}
