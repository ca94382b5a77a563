#pragma once
// Message boxes as the program shows them. The window shows a real dialog,
// the command line prints the text on stderr, tests answer them.

#include <QString>

class IMessageBox {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum Answer : int { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

    virtual ~IMessageBox() = default;
    virtual int Show(const QString &text, const QString &caption, Icon icon, Buttons buttons) = 0;
};
