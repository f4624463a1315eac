// A length limit on what the user types or pastes into a box, not on what
// the program puts there. A line edit's own maximum length cuts every text
// set into it as well, so a stored value longer than the box's limit (or a
// scanned code) would be cut on loading and saved cut. With this validator
// a text set by the program stays whole; the user may shorten it or replace
// characters in it, but never make it longer than the limit or, when it is
// already longer, than it is. A paste that does not fit is cut to what
// fits, as the box's own limit would cut it.
#pragma once

#include <QPointer>
#include <QValidator>

class QLineEdit;

namespace trelix {

class LimitWpisywania : public QValidator
{
    Q_OBJECT
public:
    // Moves the box's maximum length (or `limit`, when given) into a
    // validator of this kind and lifts the box's own limit. The box's
    // validator, if any, still runs after the length check. Returns the
    // validator (a child of the box).
    static LimitWpisywania* ustaw(QLineEdit* pole, int limit = -1);

    int limit() const { return m_limit; }

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    LimitWpisywania(QLineEdit* pole, int limit, const QValidator* wewnetrzny);

    QLineEdit* m_pole;
    int m_limit;
    QPointer<const QValidator> m_wewnetrzny;
    QString m_poprzedni; // the box's text before the change being checked
};

// The typing limit of a box: the validator's, else the box's own maximum
// length.
int limitWpisywania(const QLineEdit* pole);

} // namespace trelix
