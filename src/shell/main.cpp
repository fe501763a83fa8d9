// Platform entry: hands over to the shell, as the platform's application shell would.
#include "shell/shell.h"

int main(int argc, char** argv) {
  return SDL_main(argc, argv);
}
