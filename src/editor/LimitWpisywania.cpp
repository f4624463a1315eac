#include "LimitWpisywania.h"

#include <QLineEdit>

#include <algorithm>

namespace trelix {

LimitWpisywania* LimitWpisywania::ustaw(QLineEdit* pole, int limit)
{
    if (auto* juz = qobject_cast<LimitWpisywania*>(const_cast<QValidator*>(pole->validator()))) {
        if (limit >= 0)
            juz->m_limit = limit;
        return juz;
    }
    auto* v = new LimitWpisywania(pole, limit >= 0 ? limit : pole->maxLength(), pole->validator());
    // The box's own limit would cut whatever is set into it.
    pole->setMaxLength(32767);
    pole->setValidator(v);
    return v;
}

LimitWpisywania::LimitWpisywania(QLineEdit* pole, int limit, const QValidator* wewnetrzny)
    : QValidator(pole), m_pole(pole), m_limit(limit), m_wewnetrzny(wewnetrzny),
      m_poprzedni(pole->text())
{
    connect(pole, &QLineEdit::textChanged, this, [this](const QString& t) { m_poprzedni = t; });
}

QValidator::State LimitWpisywania::validate(QString& input, int& pos) const
{
    // A change of the user's leaves an undo step; a text set by the
    // program clears the history and is taken whole.
    if (m_pole->isUndoAvailable()) {
        const qsizetype dozwolone = std::max<qsizetype>(m_limit, m_poprzedni.size());
        if (input.size() > dozwolone) {
            // What was just typed or pasted ends at the cursor: its tail
            // goes, as much as is too much.
            const qsizetype nadmiar = input.size() - dozwolone;
            if (pos < nadmiar)
                return Invalid;
            QString krotszy = input;
            krotszy.remove(pos - nadmiar, nadmiar);
            if (krotszy == m_poprzedni)
                return Invalid; // nothing of the insertion fits
            input = krotszy;
            pos -= int(nadmiar);
        }
    }
    return m_wewnetrzny ? m_wewnetrzny->validate(input, pos) : Acceptable;
}

void LimitWpisywania::fixup(QString& input) const
{
    if (m_wewnetrzny)
        m_wewnetrzny->fixup(input);
}

int limitWpisywania(const QLineEdit* pole)
{
    if (const auto* v = qobject_cast<const LimitWpisywania*>(pole->validator()))
        return v->limit();
    return pole->maxLength();
}

} // namespace trelix
