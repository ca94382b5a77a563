#pragma once
// A settings store held in memory, for tests. Values are kept as text, the way
// the real store keeps them, so a test can plant text where a number belongs.
// Writes can be made to fail, and every write is logged in order.

#include "training/IProfileStore.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class MemoryProfileStore final : public IProfileStore {
public:
    int GetProfileInt(const QString &section, const QString &key, int defaultValue) const override;
    QString GetProfileString(const QString &section, const QString &key, const QString &defaultValue) const override;
    bool WriteProfileInt(const QString &section, const QString &key, int value) override;
    bool WriteProfileString(const QString &section, const QString &key, const QString &value) override;
    int GetInt(const QString &key, int defaultValue) const override;
    bool WriteInt(const QString &key, int value) override;

    // Plants a raw text value without logging a write.
    void SetRaw(const QString &section, const QString &key, const QString &text);
    bool Contains(const QString &section, const QString &key) const;
    QString Raw(const QString &section, const QString &key) const;

    // "SECTION/KEY=value" for every write, in order.
    const QList<QString> &WriteLog() const { return _writeLog; }
    void SetWritesFail(bool fail) { _bWritesFail = fail; }

private:
    bool Store(const QString &section, const QString &key, const QString &text);

    QMap<QString, QMap<QString, QString>> _values;
    QList<QString> _writeLog;
    bool _bWritesFail = false;
};
