#pragma once
// The program's pictures, each drawn on a canvas of its own size.
#include "canvas.h"

#include <string>
#include <vector>

namespace wmfgen {

struct Scene {
    std::string file;   // "tmp-09.wmf"
    std::string shows;  // what the picture shows
    int width, height;  // its own size in pixels
    void (*draw)(Canvas&);
};

const std::vector<Scene>& Scenes();

}  // namespace wmfgen
