// The environment images a view's menu offers: the files of the environment-maps folder with
// the extension "jpg", "tif", "tiff" or "bmp" (written in small letters), each with a 64 x 32
// thumbnail kept beside it as "." + name + ".bmp" and made again when the image is newer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kits/img/kglImage.h"

struct ViewEnvironmentImage {
    std::u16string fileName;  // with its extension
    std::u16string name;      // without it
    std::unique_ptr<kglImage> thumbnail;
};

// The images of the folder (a native path ending in '/'), by file name. An image that cannot
// be read (while its thumbnail needs making) is left out; a thumbnail that cannot be written is
// still shown from memory.
std::vector<ViewEnvironmentImage> ViewScanEnvironmentImages(const std::u16string& folder);

// Whether the file name is one the scan takes.
bool ViewIsEnvironmentImageName(const std::u16string& fileName);
