// Tessaly worker client — the province, city and county picked in the nested place picker.
#pragma once

#include <QString>

// One record for the whole process; the nested picker writes it level by level. Main thread only.
class PlaceData {
public:
    static PlaceData& shareInstance();

    QString provinceId, provinceName; // level 0
    QString cityId, cityName;         // level 1
    QString countryId, countryName;   // level 2 (the county)

    // Empties all six fields (back to absent, null texts).
    void clearData();
};
