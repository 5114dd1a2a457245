// The process-wide state of a script run that the game shares with the interpreter.
#pragma once

// The page being played: 0 at the start of a run, the page a run resumes after, and
// what the game's page node sets; save files store it as the resume page.
extern int CurrentPage;
// Not 0 while the scene-replay screen runs a scene: PST and PJP then do nothing.
extern int SceneReplayActive;
