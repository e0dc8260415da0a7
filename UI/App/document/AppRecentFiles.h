// The recent-files list: full paths, most recent first, each with the id of the filter that read
// or wrote it, and the texts of its menu items.
#pragma once

#include <cstdint>
#include <string>

#include "core/kglFastMesh.h"
#include "core/kglStringList.h"

inline constexpr uint32_t kAppRecentFileCommand = 16000;

struct AppRecentFiles {
    // A relative path is taken in the folder (which ends without a separator). A path already in
    // the list (compared without case) moves to the top with the new id; a new one is put on top
    // and the list cut to maxCount.
    void Add(const char16_t* path, int32_t filterId, const char16_t* folder);
    // The menu text of entry i: the name behind the last '\', numbered for the first nine.
    std::u16string MenuText(uint32_t i) const;
    uint32_t GetCount() const { return paths.GetCount(); }

    kglStringList paths;
    kglFastMesh<int32_t> filterIds;
    uint32_t maxCount = 4;
};
