// velm: the game.
#include "game/game_main.h"

int main(int argc, char** argv) { return RunVelm(argc, argv); }
