/*
 * Defines the mode and score storage shared across the match code.
 */
#include "game/match_state.h"

int game_mode = 0;
int score[2] = {0, 0};
