// The environment images of a view's menu and their thumbnails.
#include "UI/Views/calc/ViewEnvironmentImages.h"

#include <algorithm>

#include "core/kglFileHelpers.h"
#include "core/kglString.h"

namespace {

constexpr int kThumbWidth = 64, kThumbHeight = 32;

// The files directly in the walked folder, sub-folders left out.
class TopFiles final : public TraverseFunctor {
public:
    void operator()(const kglString&, const kglString& folder, const kglString& name,
                    const kglString& extension) override
    {
        if (folder.GetLength() == 0)
            names.push_back(std::u16string(name.GetBuffer()) + extension.GetBuffer());
    }
    std::vector<std::u16string> names;
};

std::string Utf8(const std::u16string& text) { return kglUtf16ToUtf8(text); }

// The thumbnail read back from its file, made first when missing or older than the image; null
// when the image cannot be read.
std::unique_ptr<kglImage> Thumbnail(const std::u16string& image, const std::u16string& thumbnail)
{
    auto thumb = std::make_unique<kglImage>();
    const uint64_t thumbTime = kglGetFileWriteTime(thumbnail.c_str());
    // The stored thumbnail is used only when it exists (nonzero time) and is no older than the
    // image.
    if (thumbTime && thumbTime >= kglGetFileWriteTime(image.c_str()) &&
        thumb->ReadImage(Utf8(thumbnail).c_str(), 2))
        return thumb;
    // Otherwise the image is read and resized to 64 x 32. If either step fails, the image gets no
    // entry.
    if (!thumb->ReadImage(Utf8(image).c_str(), 0) || !thumb->ResizeQuality(kThumbWidth, kThumbHeight))
        return nullptr;
    kglImage written;
    // The copy read back from the written file replaces the resized image. If writing or reading
    // back fails, the resized image in memory is kept.
    if (kglImageWriteBMP(*thumb, Utf8(thumbnail).c_str()) && written.ReadImage(Utf8(thumbnail).c_str(), 2))
        *thumb = written;
    return thumb;
}

}  // namespace

bool ViewIsEnvironmentImageName(const std::u16string& fileName)
{
    const size_t dot = fileName.rfind(u'.');
    // Names starting with a dot are refused, so the ".name.bmp" thumbnails in the same folder are
    // never taken as images.
    if (fileName.empty() || fileName[0] == u'.' || dot == std::u16string::npos)
        return false;
    const std::u16string extension = fileName.substr(dot + 1);
    // The comparison is case sensitive, so "sky.JPG" is refused.
    return extension == u"jpg" || extension == u"tif" || extension == u"tiff" || extension == u"bmp";
}

std::vector<ViewEnvironmentImage> ViewScanEnvironmentImages(const std::u16string& folder)
{
    TopFiles files;
    kglTraverseFolder(kglString(folder.c_str()), files);
    // Sorting is by UTF-16 code units, which puts capital letters before small ones.
    std::sort(files.names.begin(), files.names.end());
    std::vector<ViewEnvironmentImage> images;
    for (const std::u16string& file : files.names) {
        if (!ViewIsEnvironmentImageName(file))
            continue;
        // The name is everything before the last dot: "sky.day.jpg" gives "sky.day" and the
        // thumbnail ".sky.day.bmp".
        const std::u16string name = file.substr(0, file.rfind(u'.'));
        std::unique_ptr<kglImage> thumb = Thumbnail(folder + file, folder + u"." + name + u".bmp");
        if (thumb)
            images.push_back({file, name, std::move(thumb)});
    }
    return images;
}
