// The owning holder of a stand-alone task of the game's screens and commands, so that a
// ScriptException leaving a wait frees the task with its record. Views are held by
// ViewHolder (dxdraw/view.h).
#pragma once

#include <memory>

#include "lib/act.h"

struct ActFree {
    void operator()(ACT* task) const { FreeACT(task); }
};
using ActPtr = std::unique_ptr<ACT, ActFree>;
