// Upper-case input: every letter typed or pasted into the box becomes a
// capital, one character for one, so the cursor stays where it was (the
// login, the registration number).
#pragma once

#include <QValidator>

namespace trelix {

class WielkieLitery : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (QChar& c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

} // namespace trelix
