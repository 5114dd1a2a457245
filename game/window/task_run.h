// Stepping the game's stand-alone tasks (window animations, the click wait) to their end.
#pragma once

struct ACT;

// RunACT, then WaitFrame, until the task's finish word is ACT_FINISHED (a task finished
// when made steps no frame). Exceptions of the frame step pass through; the caller's
// holder (ActPtr, holders.h) frees the task.
void RunTaskToEnd(ACT* task);
