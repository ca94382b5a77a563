#pragma once
// The per-user settings store as the program uses it: integers and texts by
// section and key, and an application-state area for values that belong to
// the window rather than to practice (the look).
//
// 1. Reads return the stored value, or the given default when it is absent or
//    cannot be read as the type asked for.
// 2. Writes go through at once and report success; callers may ignore it, the
//    value in memory changes all the same.
//
// The product uses QtProfileStore; tests use MemoryProfileStore.

#include <QString>

class IProfileStore {
public:
    virtual ~IProfileStore() = default;

    virtual int GetProfileInt(const QString &section, const QString &key, int defaultValue) const = 0;
    virtual QString GetProfileString(const QString &section, const QString &key, const QString &defaultValue) const = 0;
    virtual bool WriteProfileInt(const QString &section, const QString &key, int value) = 0;
    virtual bool WriteProfileString(const QString &section, const QString &key, const QString &value) = 0;

    // The application-state area ("Workspace").
    virtual int GetInt(const QString &key, int defaultValue) const = 0;
    virtual bool WriteInt(const QString &key, int value) = 0;
};
