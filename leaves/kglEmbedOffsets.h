// Offsets of a surface leaf carried into its solid-kernel part: each face rebuilt on the moved
// net of its surface.
#pragma once

class kglLKLD_NurbsSurf;
class kglLeaf;

// Rebuilds the part (pPKBodies) from one sheet per face, in the program's partition: the face of
// a surface with offsets goes onto the surface's net moved by them, the others as they are;
// several sheets are sewn. The offsets themselves stay. When an embed or the sewing fails the
// part is dropped (pPKBodies null), so the leaf falls back to the surfaces' own display. On
// every path the previous bodies and the sheets made on the way leave the partition.
void kglEmbedOffsetsInPKBodies(kglLKLD_NurbsSurf& data, kglLeaf* leaf);
