// Tessaly worker client — index path: a row (or grid item) within a section.
#pragma once

#include <QDebug>
#include <QHashFunctions>

namespace plat {

struct IndexPath {
    int section = 0;
    int row = 0;

    // Grid views call the row an item.
    int item() const { return row; }
    static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    static IndexPath forItem(int item, int section) { return IndexPath{section, item}; }

    bool isValid() const { return section >= 0 && row >= 0; }
    friend bool operator==(const IndexPath& a, const IndexPath& b) = default;
    friend auto operator<=>(const IndexPath& a, const IndexPath& b) = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) {
    return qHashMulti(seed, path.section, path.row);
}

inline QDebug operator<<(QDebug debug, const IndexPath& path) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << path.section << ", " << path.row << ")";
    return debug;
}

} // namespace plat
