// The solid-kernel bodies both NURBS leaf kinds keep beside their geometry: made by the
// program's exporter, held in the program's partition with the leaf's feature ids, handed out as
// moved copies, and single faces or edges picked out by feature id. Every answer is a counted
// array (the count, then the tags) that the caller frees with kglFreePKEntities; a failure
// leaves no body it made behind.
#pragma once

#include <cstdint>

class kglLeaf;
struct kglFeatureRef;
struct kglMatrix44;

// The leaf exported afresh by the program's exporter (tolerance *tolerance, or 5 x the model
// tolerance), moved by m when given. The program's partition is made current and left so.
// Null without bodies, on a failure, for a tolerance that is negative or not finite, and while
// the same leaf is being exported already (an exporter that asks the kind for its own bodies
// would otherwise come back here for ever).
int32_t* kglExportNurbsLeaf(kglLeaf* leaf, const kglMatrix44* m, const double* tolerance);
// Gives the array's bodies the leaf's feature ids.
void kglRealizeLeafBodies(const int32_t* bodies, kglLeaf* leaf);
// When the cache is empty: the leaf's export with its feature ids, made in the program's
// partition; the partition that was current is current again afterwards.
void kglEnsureLeafBodies(int32_t*& cache, kglLeaf* leaf);
// The cache freed and replaced by copies of the bodies with the leaf's feature ids, made in the
// program's partition (restored afterwards); empty when there are none.
void kglCacheLeafBodies(int32_t*& cache, const int32_t* tags, intptr_t count, kglLeaf* leaf);
// The cache freed, the bodies converted into the leaf by the program's importer, then, when
// keep is set and the import succeeded, copies of them cached as kglCacheLeafBodies does.
// 1 when the cache holds bodies, else 0.
int kglImportLeafBodies(int32_t*& cache, const int32_t* tags, intptr_t count, kglLeaf* leaf, bool keep);
// Copies of the cached bodies moved by m when given; null when there are none or on a failure.
int32_t* kglCopyLeafBodies(const int32_t* cache, const kglMatrix44* m, kglLeaf* leaf);
// {1, body}: a wire body of the cached edge (nKind 2) or, when faces are served, a sheet body of
// the cached face (nKind 1) whose feature id is ref's, moved by m when given; null otherwise. The
// cache is made first when missing (kglEnsureLeafBodies) unless ref names nothing.
int32_t* kglLeafBodyOfFID(int32_t*& cache, const kglFeatureRef* ref, bool faces, const kglMatrix44* m,
                          kglLeaf* leaf);
