// The application's frame step as the script engine reaches it. The interpreter drives a
// pending task one frame at a time and reads the held input between frames; both belong to
// the application, which sits above the engine and installs its frame step here.
#pragma once

#include <cstdint>

class IScriptFrameHook {
public:
    virtual ~IScriptFrameHook() = default;
    // One frame of the application (its WaitFrame). Lets the quit error and ScriptException
    // pass out of it.
    virtual int WaitFrame() = 0;
    // The input flags held in the last frame (the held word of the game's InputState).
    virtual uint32_t HeldInput() = 0;
    // Frames stepped so far, by whatever waited: between two nodes the interpreter sees
    // from it whether the script has let the game move on.
    virtual uint64_t FrameCount() = 0;
    // Between two nodes: throws the quit error when the process has been asked to end, so
    // that a script that never waits still ends when told to.
    virtual void CheckQuit() = 0;
};

// Installs hook (not owned; null removes it) and returns the one it replaces. Without a
// hook a frame passes at once, nothing is held, no frame is counted and nothing quits.
IScriptFrameHook* SetScriptFrameHook(IScriptFrameHook* hook);
IScriptFrameHook* GetScriptFrameHook();
