// Node filters of object and entity parameters.
#include "scene/kglLeafFilter.h"

#include "scene/kglNode.h"

int kglLeafFilter::Accept(kglNode* node) const
{
    if (!node)
        return 0;
    // A nodeType of -1 skips this check but is then rejected below, so only filters of type 0 or 1
    // accept anything.
    if (nodeType != -1 && node->IsGroup() != nodeType)
        return 0;
    if (nodeType == 1)
        return 1;
    if (nodeType != 0)
        return 0;
    // A node without a kind pointer passes only when the filter's kind is -1.
    auto* leafKind = reinterpret_cast<int32_t*>(node->Send(NODE_MSG_KIND_PTR));
    return kind == -1 || (leafKind && *leafKind == kind);
}
