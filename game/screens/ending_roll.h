// The ending roll that END and END2 play after the story: the ending pictures one after
// another over the screen, then the music faded out. Its sprite is added as the last child
// of the screen view, stepped frame by frame and closed on every way out.
#pragma once

// The pictures "ed01", "ed02", ... up to EndingPictureCount, each faded in, held (a click
// cuts the hold, never a fade) and faded out; after the last one the music fades out and
// stops. A missing picture raises the picture loader's error.
void PlayEndingRoll();
