// PNG resources of type "PNG" and bitmaps read through GetDIBits for the image kit.
#include "UI/App/AppImageHost.h"

#include "UI/WindowLib/wlPaint.h"
#include "kits/img/kglImage.h"

namespace {

// Module searched when the caller passes none; null until AppInstallImageHost sets it.
HINSTANCE programInstance = nullptr;

// False when the resource isn't found, loaded or locked; otherwise its bytes are copied into the
// vector.
bool ResourceBytes(int32_t id, const void* module, std::vector<uint8_t>& bytes)
{
    HMODULE from = module ? static_cast<HMODULE>(const_cast<void*>(module)) : programInstance;
    HRSRC found = FindResourceW(from, MAKEINTRESOURCEW(id), L"PNG");
    HGLOBAL loaded = found ? LoadResource(from, found) : nullptr;
    const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!data)
        return false;
    bytes.assign(data, data + SizeofResource(from, found));
    return true;
}

// 32 bits a pixel, bottom row first, whatever the bitmap's own depth.
bool BitmapPixels(const void* handle, int32_t& width, int32_t& height, std::vector<uint8_t>& bgrx)
{
    HBITMAP bitmap = static_cast<HBITMAP>(const_cast<void*>(handle));
    BITMAP info;
    // Bitmaps beyond the image kit's side or byte limits are refused before allocating. The
    // product is taken in 64 bits, so 40000 by 40000 by 4 is compared without overflow.
    if (!bitmap || GetObjectW(bitmap, sizeof info, &info) != sizeof info || info.bmWidth <= 0 || info.bmHeight <= 0 ||
        info.bmWidth > kglImage::MaxSide || info.bmHeight > kglImage::MaxSide ||
        uint64_t(info.bmWidth) * uint64_t(info.bmHeight) * 4 > kglImage::MaxBytes)
        return false;
    BITMAPINFO bi = wlDibInfo(info.bmWidth, info.bmHeight, 32);
    bgrx.resize(size_t(info.bmWidth) * size_t(info.bmHeight) * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    // Succeeds only when every row was copied; width and height are set even on failure.
    const int rows = GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), bgrx.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    width = info.bmWidth;
    height = info.bmHeight;
    return rows == info.bmHeight;
}

}  // namespace

// Must run before the image kit asks for a resource without a module.
void AppInstallImageHost(HINSTANCE program)
{
    programInstance = program;
    kglImageHost host;
    host.resourceBytes = ResourceBytes;
    host.bitmapPixels = BitmapPixels;
    kglImageSetHost(host);
}
