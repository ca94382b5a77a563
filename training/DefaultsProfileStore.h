#pragma once
// A settings store that keeps nothing: every read gives the caller's default,
// every write is accepted and dropped. A run without a window takes its
// practice values from its own options, never from the learner's settings.

#include "training/IProfileStore.h"

class DefaultsProfileStore : public IProfileStore {
public:
    int GetProfileInt(const QString &, const QString &, int defaultValue) const override { return defaultValue; }
    QString GetProfileString(const QString &, const QString &, const QString &defaultValue) const override
    {
        return defaultValue;
    }
    bool WriteProfileInt(const QString &, const QString &, int) override { return true; }
    bool WriteProfileString(const QString &, const QString &, const QString &) override { return true; }
    int GetInt(const QString &, int defaultValue) const override { return defaultValue; }
    bool WriteInt(const QString &, int) override { return true; }
};
