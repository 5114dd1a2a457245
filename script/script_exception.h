// The control exception thrown out of the frame step and the waits built on it: back to
// the title, load a slot, go back, abort a text display. Screens and commands catch it to
// tidy their views and throw it on; a script run ends on it.
#pragma once

// One int, thrown and caught by value.
struct ScriptException {
    int code;
};

enum : int {
    SX_TITLE = 0,   // end the run and go back to the title screen
    SX_LOAD = 1,    // end the run and load the slot chosen in the load dialog
    SX_GOBACK = 2,  // go back a little in the scenario
    SX_ABORT = 3,   // abort the current text display (the text is laid out again)
};
