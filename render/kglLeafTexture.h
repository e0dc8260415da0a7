// The texture a renderer gives a leaf in the per-object material views: the texture-map record
// the current renderer fills for the leaf's material, and a display texture of the image that
// the record carries or names. The textured leaf kinds share these steps.
#pragma once

#include "KGL_Lorix/kglLorixTypes.h"

class kglLeaf;
class kglLorix;
class kglRend_TexMapInfo;
class kglTexInverseMap;
class kglWorld;

// Map type of a record that describes a plain colour (its four factors) instead of an image.
inline constexpr int32_t kglTexMapPlainColour = 3;

// The leaf's texture made again: the old one deleted, then the current renderer fills info (its
// size word first set to the world's texture size limit) for the leaf's material, the leaf's
// renderer data locked meanwhile; when it describes a map, map is set up from it and texture
// becomes a display texture of its image. False, texture null, without a current renderer, when
// the leaf has no material in it or when the material has no texture map.
bool kglRenewLeafTexture(kglLeaf& leaf, const kglWorld& world, kglLorix& display, kglRend_TexMapInfo& info,
                         kglTexInverseMap& map, kglLX_Texture& texture);
// A display texture of the file the record names when its image source is 0 (a relative name
// lies under the textures folder), else of the image it carries, no larger than the world's
// limit; null when there is no image or it cannot be read.
kglLX_Texture kglNewLeafTexture(const kglRend_TexMapInfo& info, const kglWorld& world, kglLorix& display);
