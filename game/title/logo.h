// The brand logo, shown once per process before the first run: faded in, held for five
// seconds or a click, faded out. GameMain calls it; the title's sheet decodes meanwhile.
#pragma once

// The brand logo, once per process before the first run: fade in, five seconds or a
// click, fade out. A left click during a fade ends that fade at once.
void ShowBrandLogo();
