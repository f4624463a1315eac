// Test helper: moves the frame's list to the first row that satisfies a
// condition, reading the whole list first.
#pragma once

#include "editor/DimListModel.h"
#include "editor/GlTrelix.h"

#include <QTableView>

#include <functional>

namespace trelix::test {

inline bool idzDoWiersza(TFrame1* frm, const std::function<bool()>& pasuje)
{
    DimListModel* m = frm->listModel();
    while (m->canFetchMore())
        m->fetchMore();
    for (int r = 0; r < m->rowCount(); ++r) {
        frm->grid()->setCurrentIndex(m->index(r, 0));
        if (pasuje())
            return true;
    }
    return false;
}

} // namespace trelix::test
