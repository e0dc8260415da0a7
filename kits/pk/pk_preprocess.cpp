// The body shop's output preprocessing: the engine's shape fixer over a solid or sheet before
// it leaves the session. Sub-entities whose shapes the fixer keeps or replaces keep their tags.
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <TopExp.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// The body takes the fixed shape; a sub-shape the fixer replaced passes its tag to its image,
// one that vanished is removed, and a new one gets a new tag.
void TakeFixedShape(PK_BODY_t body, BodyData& b, const TopoDS_Shape& fixed, const Handle(ShapeBuild_ReShape)& context)
{
    BodyData next;
    next.shape = fixed;
    for (int k = 0; k < kKindCount; ++k) {
        TopExp::MapShapes(fixed, kKinds[k].type, next.maps[k]);
        next.tags[k].assign(size_t(next.maps[k].Extent()), 0);
        for (int i = 1; i <= b.maps[k].Extent(); ++i) {
            const PK_ENTITY_t tag = b.tags[k][size_t(i) - 1];
            const TopoDS_Shape image = context.IsNull() ? b.maps[k](i) : context->Value(b.maps[k](i));
            const int at = image.IsNull() ? 0 : next.maps[k].FindIndex(image);
            if (at && !next.tags[k][size_t(at) - 1]) {
                next.tags[k][size_t(at) - 1] = tag;
                static_cast<TopolData*>(Find(tag)->data.get())->shape = image;
            } else {
                RemoveEntity(tag);
            }
        }
        for (int i = 1; i <= next.maps[k].Extent(); ++i)
            if (!next.tags[k][size_t(i) - 1]) {
                auto data = std::make_unique<TopolData>();
                data->shape = next.maps[k](i);
                next.tags[k][size_t(i) - 1] = NewEntity(kKinds[k].cls, std::move(data), body);
            }
    }
    b.shape = fixed;
    for (int k = 0; k < kKindCount; ++k) {
        b.maps[k] = next.maps[k];
        b.tags[k] = next.tags[k];
    }
    b.geometry.clear();
    Bulletin(PK_BB_event_change_c, body, PK_CLASS_body);
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PSB_BODY_output_preprocess(PK_BODY_t body, const PSB_BODY_output_preprocess_o_t* options)
{
    const char* name = "PSB_BODY_output_preprocess";
    PK_ENTRY(name);
    BodyData* b = Body(body);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, body);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        ShapeFix_Shape fixer(b->shape);
        if (options && options->precision > 0)
            fixer.SetPrecision(options->precision);
        if (options && options->max_tolerance > 0)
            fixer.SetMaxTolerance(options->max_tolerance);
        if (!fixer.Perform())
            return PK_ERROR_no_errors;  // nothing to fix
        TakeFixedShape(body, *b, fixer.Shape(), fixer.Context());
        return PK_ERROR_no_errors;
    });
}
