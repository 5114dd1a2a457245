// The small screens around the story: the ending roll that the ending commands play, the
// manual and the settings sub-menu that the title opens, and the notice that confirms a
// save (ShowNotice, declared in screens.h). Each is sprites added as the last children of
// the screen view, stepped frame by frame and closed on every way out.
#pragma once

namespace DxDraw {
class DxSurface;
}

// The pictures "ed01", "ed02", ... up to EndingPictureCount, each faded in, held (a click
// cuts the hold, never a fade) and faded out; after the last one the music fades out and
// stops. A missing picture raises the picture loader's error.
void PlayEndingRoll();
// The four pages of the manual with previous, next and close, until it is closed.
void ShowManual();
// The title's settings menu over items cut from the title picture: the system, sound and
// name dialogs, until back is chosen (or a right click).
void ShowSettingsMenu(DxDraw::DxSurface* titlePicture);
