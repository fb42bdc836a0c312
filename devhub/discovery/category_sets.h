// The device instances of the kernel-streaming video and audio categories,
// which decide whether a capture or render interface is video or audio.
#pragma once

#include <unordered_set>

#include "platform/setupapi/setupapi.h"

struct CategorySets {
    std::unordered_set<DEVINST> video;
    std::unordered_set<DEVINST> audio;
};

// Collects every present device of the category. False unless the platform
// ended the walk with ERROR_NO_MORE_ITEMS and every add succeeded.
bool BuildCategorySet(const GUID& category, std::unordered_set<DEVINST>* pSet);

// Explorer type of a capture (2/3) or render (7/8) interface of dnDevInst,
// audio winning over video; RKDM_DEV_TYPE_UNKNOWN when in neither category.
LONG ClassifyStreamingInterface(const CategorySets& categories, DEVINST dnDevInst, bool bRender);
