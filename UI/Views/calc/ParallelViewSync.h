// Parallel views that follow one another: the axes a parallel camera's view plane lies along, and
// another parallel camera brought to the changed one's zoom and, along those axes, its target.
#pragma once

#include <cstdint>

#include "scene/kglCameraData.h"

enum : uint32_t { VIEW_AXIS_X = 0x1, VIEW_AXIS_Y = 0x2, VIEW_AXIS_Z = 0x4, VIEW_AXES_ALL = 0x7 };

// The axes along which the camera does not look (the direction's component below 1e-6 in size):
// those of its view plane. All three when eye and target coincide.
uint32_t ViewPlaneAxes(const kglCameraData& camera);

// The other camera takes the changed one's zoom and its target coordinates on the axes; its eye
// moves with its target, and comes onto the target on each axis where they differ by less than
// 0.001.
void FollowParallelCamera(const kglCameraData& changed, uint32_t axes, kglCameraData& other);
