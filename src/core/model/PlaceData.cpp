// Tessaly worker client — the picked place, one for the whole process.
#include "core/model/PlaceData.h"

PlaceData& PlaceData::shareInstance() {
    static PlaceData data;
    return data;
}

void PlaceData::clearData() {
    *this = PlaceData();
}
