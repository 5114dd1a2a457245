// velm: the game.
#include "game/program/game_main.h"

int main(int argc, char** argv) { return RunVelm(argc, argv); }
