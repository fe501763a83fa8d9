#include "text/bombbox.h"

#include <stdio.h>

#include "shell/shell.h"

void BombBox(std::string message) {
  fprintf(stderr, "FATAL ERROR\n%s", message.c_str());
  Quit(1);
}

void FileBombBox(std::string path) {
  if (path.empty())
    BombBox("An internal file could not be opened.\n");
  BombBox("Could not open file:\n" + path + "\n");
}
