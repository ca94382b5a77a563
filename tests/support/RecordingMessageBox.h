#pragma once
// A message box that records what it was asked to show and gives a set answer.

#include "engine/IMessageBox.h"

#include <vector>

class RecordingMessageBox : public IMessageBox {
public:
    struct Shown {
        QString text;
        QString caption;
        Icon icon;
        Buttons buttons;
    };
    std::vector<Shown> shown;
    int answer = Ok;

    int Show(const QString &text, const QString &caption, Icon icon, Buttons buttons) override
    {
        shown.push_back({text, caption, icon, buttons});
        return answer;
    }
};
