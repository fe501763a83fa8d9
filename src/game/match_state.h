// The match's state that the world and the level builder share with the match screen.
#ifndef VELL_MATCH_STATE_H
#define VELL_MATCH_STATE_H

extern int game_mode;  // 0, 1 or 2: which level file the next level is built from
extern int score[2];   // points of player 1 and player 2 in the current match

#endif
