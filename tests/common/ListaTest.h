// Test helpers: moves the frame's list to the first row that satisfies a
// condition, reading the whole list first; finds a control of the editor.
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

// A control of the frame's editor page by name; a missing one ends the test
// program (the tests are wrong, not the program).
template <typename T> T* kontrolka(const TFrame1* frm, const char* name)
{
    T* w = frm->edytor()->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

} // namespace trelix::test
