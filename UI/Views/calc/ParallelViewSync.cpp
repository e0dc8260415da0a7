// The arithmetic of linked parallel views.
#include "UI/Views/calc/ParallelViewSync.h"

#include <cmath>

namespace {

constexpr double kAlongAxis = 1e-6;   // a smaller direction component does not leave the plane
constexpr double kEyeOnTarget = 0.001;

double& Coordinate(kglVector4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double Coordinate(const kglVector4& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

// Eye (0, 0, 10) looking at target (0, 0, 0) differs only in z, so the answer is X | Y, 0x3.
uint32_t ViewPlaneAxes(const kglCameraData& camera)
{
    uint32_t axes = 0;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(Coordinate(camera.eye, axis) - Coordinate(camera.target, axis)) < kAlongAxis)
            axes |= 1u << axis;
    }
    return axes;
}

void FollowParallelCamera(const kglCameraData& changed, uint32_t axes, kglCameraData& other)
{
    // Zoom is copied whatever the axes.
    other.zoom = changed.zoom;
    for (int axis = 0; axis < 3; ++axis) {
        double& target = Coordinate(other.target, axis);
        double& eye = Coordinate(other.eye, axis);
        // Only the listed axes move, and eye and target shift together, so the other view pans
        // without turning.
        if (axes & (1u << axis)) {
            const double shift = Coordinate(changed.target, axis) - target;
            target += shift;
            eye += shift;
        }
        // This is checked on every axis, listed or not, so any near-coincidence snaps the eye onto
        // the target.
        if (std::fabs(eye - target) < kEyeOnTarget)
            eye = target;
    }
}
