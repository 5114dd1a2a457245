// The scene's message window seam (see scene_window.h).
#include "game/window/scene_window.h"

namespace {

SceneWindowFactory g_factory = nullptr;

}  // namespace

SceneWindowFactory SetSceneWindowFactory(SceneWindowFactory factory) {
    SceneWindowFactory old = g_factory;
    g_factory = factory;
    return old;
}

ViewHolder<ISceneWindow> CreateSceneWindow() { return g_factory ? g_factory() : ViewHolder<ISceneWindow>(); }
