// How the menus load a picture into the motif preview: reduced to fit 0.8 of
// the window, shown within 400 x 400 canvas units around (750, 410).
#pragma once

#include <string>

void LoadIntoPreview(const std::string& path);
