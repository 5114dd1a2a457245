// The installed frame step of the application.
#include "script/frame_hook.h"

namespace {

IScriptFrameHook* g_pFrameHook = nullptr;

}  // namespace

IScriptFrameHook* SetScriptFrameHook(IScriptFrameHook* hook) {
    IScriptFrameHook* previous = g_pFrameHook;
    g_pFrameHook = hook;
    return previous;
}

IScriptFrameHook* GetScriptFrameHook() { return g_pFrameHook; }
