// The answers of a file-filter plug-in's dispatcher: its about text, filters and hosts.
#include "PlugIns/kglPluginFilters.h"

#include "PlugIns/kglPlugin.h"

namespace {

// The host this plug-in was made for, and the ones before it.
int32_t hostIds[] = {3, 2, 1};

constexpr uint32_t kAboutTextId = 50000;
constexpr int kAboutSize = 512;

intptr_t FillList(intptr_t list, void** items, int count)
{
    if (auto* out = reinterpret_cast<kglPluginList*>(list)) {
        out->count = count;
        out->items = items;
    }
    return 0;
}

}  // namespace

intptr_t kglFilterPluginDispatch(const kglFilterPlugin& plugin, unsigned message, intptr_t p1)
{
    switch (message) {
    case PLUGIN_MSG_ABOUT: {
        static char16_t about[kAboutSize];
        about[0] = 0;
        if (*plugin.loadString)
            (*plugin.loadString)(kAboutTextId, about, kAboutSize);
        return reinterpret_cast<intptr_t>(about);
    }
    case PLUGIN_MSG_FILE_FILTERS:
        return FillList(p1, plugin.filters, plugin.filterCount);
    case PLUGIN_MSG_HOSTS:
        return FillList(p1, reinterpret_cast<void**>(hostIds), 3);
    case PLUGIN_MSG_PROCESS_ATTACH:
        plugin.attach();
        return 0;
    case PLUGIN_MSG_PROCESS_DETACH:
        plugin.detach();
        return 0;
    default:
        return 0;
    }
}
