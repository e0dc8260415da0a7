// The host-service resolver that plug-ins and the solid-kernel bridge call the main program
// through: service ids 0 to 23, each a plain function. Libraries above the scene model fill
// their services into the table when they start.
#pragma once

#include <cstdint>

using kglHostFunction = void (*)();

// The function of a service, or null for an id outside 0 to 23 or a service not filled in.
kglHostFunction kglHostService(int id);
// Fills a service (ids 0 to 23); answers 0 for other ids.
int kglHostServiceSet(int id, kglHostFunction fn);

// Service ids.
inline constexpr int KGL_HS_NURBS_DATA_RANGE = 9;
inline constexpr int KGL_HS_NURBS_DATA_URANGE = 10;
inline constexpr int KGL_HS_NURBS_DATA_CANONICAL = 12;
inline constexpr int KGL_HS_NURBS_DATA_REPARAM = 13;
inline constexpr int KGL_HS_COUNT = 24;
