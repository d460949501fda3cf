// Tessaly worker client — one shortcut tile of the home page.
#pragma once

#include <QString>

struct HomeItem {
    QString iconName;    // the tile's image
    QString title;       // the large text; two tiles show loaded figures here
    QString detailTitle; // the caption under the title
};
