#pragma once
// An announcer that keeps every sentence, in order, for the tests to read.

#include "training/IAnnouncer.h"

#include <QStringList>

class RecordingAnnouncer : public IAnnouncer {
public:
    void Announce(const QString &text) override { said.push_back(text); }
    QStringList said;
};
