// libFuzzer target of the image readers: any bytes as an image file, and as a PNG resource, are
// read or refused without a crash, a hang, a leak or an allocation beyond what the file can
// describe; a read image's every row is as long as its size says.
#include "core/fuzz/FuzzInputFile.h"
#include "kits/img/kglImage.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const uint8_t* resourceData;
size_t resourceSize;

bool ResourceBytes(int32_t, const void*, std::vector<uint8_t>& bytes) {
    bytes.assign(resourceData, resourceData + resourceSize);
    return true;
}

// Touches the first and last byte of every row, so a short buffer shows under the sanitizers.
unsigned TouchRows(const kglImage& image) {
    unsigned sum = 0;
    for (int32_t row = 0; row < image.height; row++) {
        const uint8_t* first = image.GetPixelPtr(0, row);
        const uint8_t* last = image.GetPixelPtr(image.width - 1, row);
        if (!first || !last) abort();
        sum += first[0] + last[image.BytesPerPixel() - 1];
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const FuzzInputFile input("input.img");
    input.Write(data, size);
    kglImage image;
    unsigned sum = kglImageRead(image, input.path.c_str(), 0) ? TouchRows(image) : 0;

    resourceData = data;
    resourceSize = size;
    kglImageHost host;
    host.resourceBytes = ResourceBytes;
    kglImageSetHost(host);
    kglImage resource;
    if (resource.ReadImagePNG(1, 0, nullptr)) sum += TouchRows(resource);
    return sum == ~0u;
}
