// The STEP round trip of a body. The kernel hands its bodies out only as part streams, so the
// shape is taken from the stream's first record and comes back in a stream of the first
// version (a shape record alone), which the kernel reads for ever.
#include "kits/pk/testing/pk_step_testing.h"

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include <BinTools.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <TopoDS_Shape.hxx>

#include "kits/pk/pk_part.h"
#include "kits/pk/testing/pk_shape_testing.h"

// The leak checker's switches, present only in sanitized programs.
extern "C" void __lsan_disable() __attribute__((weak));
extern "C" void __lsan_enable() __attribute__((weak));

namespace pk_testing {
namespace {

// The translator keeps its session, protocols and readers for the life of the process: what it
// allocates while this lives is no leak of ours.
struct TranslatorAllocations {
    TranslatorAllocations()
    {
        if (__lsan_disable)
            __lsan_disable();
    }
    ~TranslatorAllocations()
    {
        if (__lsan_enable)
            __lsan_enable();
    }
};

constexpr size_t kHeader = 28;  // magic, version, count, length, sum

TopoDS_Shape ShapeOf(PK_BODY_t body)
{
    PK_PART_transmit_o_t options{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    PK_MEMORY_block_t block;
    if (PK_PART_transmit_b(1, &body, &options, &block) != PK_ERROR_no_errors)
        return {};
    std::string stream;
    for (const PK_MEMORY_block_t* b = &block; b; b = b->next)
        stream.append(b->bytes, size_t(b->n_bytes));
    PK_MEMORY_block_f(&block);
    // The first record: its kind, then the shape's size and bytes.
    uint64_t size = 0;
    if (stream.size() < kHeader + 16)
        return {};
    std::memcpy(&size, stream.data() + kHeader + 8, 8);
    if (size > stream.size() - kHeader - 16)
        return {};
    std::istringstream in(stream.substr(kHeader + 16, size));
    TopoDS_Shape shape;
    BinTools::Read(shape, in);
    return shape;
}

}  // namespace

PK_BODY_t StepRoundTrip(PK_BODY_t body, const char* path)
{
    const TopoDS_Shape shape = ShapeOf(body);
    if (shape.IsNull())
        return 0;
    TopoDS_Shape back;
    {
        const TranslatorAllocations translator;
        STEPControl_Writer writer;
        if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone || writer.Write(path) != IFSelect_RetDone)
            return 0;
        STEPControl_Reader reader;
        if (reader.ReadFile(path) != IFSelect_RetDone || reader.TransferRoots() == 0)
            return 0;
        back = reader.OneShape();
    }
    return ReceiveShape(back);
}

}  // namespace pk_testing
