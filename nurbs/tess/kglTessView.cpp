// Screen mapping of the kit tessellation's view record.
#include "nurbs/tess/kglTessView.h"

int kglTessView::ToScreen(const kglVector4* src, kglVector4* dst, unsigned n) const {
    // Every side starts set and each point clears the sides it is not beyond, so an empty set
    // keeps all four and answers 1.
    uint32_t common = TESS_CLIP_LEFT | TESS_CLIP_RIGHT | TESS_CLIP_BOTTOM | TESS_CLIP_TOP;
    for (unsigned i = 0; i < n; i++) {
        kglVector4 p(src[i].x, src[i].y, src[i].z, 1.0);
        combined.TransformHomogeneous(&p, &p, 1);
        // The division is skipped when w is already 1.
        double d = p.w == 1.0 ? 1.0 : 1.0 / p.w;
        // This maps -1..1 to 0..width: an x of 0 lands at width / 2.
        dst[i] = kglVector4((d * p.x + 1) * width / 2, (d * p.y + 1) * height / 2, d * p.z, 0.0);
        common &= ClipFlags(dst[i]);
    }
    return common != 0;
}

uint32_t kglTessView::ClipFlags(kglVector4& screen) const {
    uint32_t flags = (screen.x < 0 ? TESS_CLIP_LEFT : 0) | (screen.x > width ? TESS_CLIP_RIGHT : 0) |
                     (screen.y < 0 ? TESS_CLIP_BOTTOM : 0) | (screen.y > height ? TESS_CLIP_TOP : 0);
    screen.w = flags;
    return flags;
}

uint32_t kglTessSideFlags(const kglVector4& screen) {
    return uint32_t(screen.w);
}
