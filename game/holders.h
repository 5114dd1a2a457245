// Owning holders of the game's screens and commands, so that a ScriptException leaving a
// wait releases what they made: a stand-alone task (freed with its record) and a view
// (closed, which also takes it off the screen).
#pragma once

#include <memory>

#include "dxdraw/view.h"
#include "lib/act.h"

struct ActFree {
    void operator()(ACT* task) const { FreeACT(task); }
};
using ActPtr = std::unique_ptr<ACT, ActFree>;

struct ViewClose {
    void operator()(ssView* view) const { ReleaseViewHolder(&view); }
};
template <class T>
using ViewPtr = std::unique_ptr<T, ViewClose>;
