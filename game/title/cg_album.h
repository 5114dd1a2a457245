// The two twin screens of the extras menu: the CG album (pages of the event pictures the
// player has seen, each opened full screen) and the scene replay (pages of the scenes the
// player has unlocked, each played again from its label in the running script). Both read
// their layout from "config.xml" each time they open ("cgalbum", "sceneplay") and build
// their pages from sprites on the screen view.
#pragma once

// The menu text of "back to the title" while a scene is replayed.
inline constexpr char16_t kReplayReturnItemText[] = u"再生メニューに戻る(&X)";

// Runs the CG album until the player leaves it (its music starts when it opens). A
// ScriptException that reaches it is thrown on after its sprites are gone.
void ShowCgAlbum();
// Runs the scene replay until the player leaves it. A replayed scene that ends with a load
// request leaves it with ScriptException SX_LOAD; a scene label the running script lacks
// is the script error "ラベルが見つかりません。[%s]" with line 0.
void ShowScenePlay();
// Has the pictures of both screens' first pages decoded ahead, while the extras menu that
// leads to them is up.
void PrefetchAlbumPictures();
