// velm: the game.
#include "app/shell.h"

int main(int argc, char** argv) { return RunVelm(argc, argv); }
