// Memory of scene nodes. A model holds groups and leaves by the hundred thousand, made during a
// load and freed together by a reset: they come from large slabs that the kernel may back with
// huge pages, and freed ones stay for the next model, so that neither a load nor a reset pays
// the operating system per node.
#pragma once

#include <cstddef>

void* kglNodeAlloc(size_t size);
void kglNodeFree(void* node, size_t size);
