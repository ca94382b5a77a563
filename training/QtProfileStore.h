#pragma once
// The settings store on QSettings("Marlund", "Telvaro").
//
// 1. Sections are QSettings groups; the application-state area is the group
//    "Workspace". Integers are kept as decimal text, texts as they are.
// 2. On construction the store file is parsed once. If it cannot be read or
//    parsed (unreadable, binary garbage, a cut-off section header), every read
//    returns its default and the file is left exactly as it is.
// 3. A value that is present but is not a whole 32-bit number reads as its
//    default; reading never writes anything.
// 4. Every write is synced to disk at once. The first write after a parse
//    failure replaces the broken file by a fresh one holding only the new
//    value (the other values were defaults all along); an unreadable file is
//    not replaced, the write simply fails.

#include "training/IProfileStore.h"

#include <QSettings>
#include <memory>

class QtProfileStore final : public IProfileStore {
public:
    static constexpr const char *CompanyName = "Marlund";
    static constexpr const char *ApplicationName = "Telvaro";
    static constexpr const char *WorkspaceGroup = "Workspace";

    // The learner's store (QSettings' native user scope).
    QtProfileStore();
    // A store kept in the given INI file, for tools and tests.
    explicit QtProfileStore(const QString &iniFilePath);
    ~QtProfileStore() override;

    int GetProfileInt(const QString &section, const QString &key, int defaultValue) const override;
    QString GetProfileString(const QString &section, const QString &key,
                             const QString &defaultValue) const override;
    bool WriteProfileInt(const QString &section, const QString &key, int value) override;
    bool WriteProfileString(const QString &section, const QString &key, const QString &value) override;
    int GetInt(const QString &key, int defaultValue) const override;
    bool WriteInt(const QString &key, int value) override;

    // The file behind the store.
    QString FileName() const;
    // True while the file could not be read or parsed and reads give defaults.
    bool IsFallingBackToDefaults() const { return _bUnusable; }

private:
    void OpenSettings();
    bool Write(const QString &group, const QString &key, const QVariant &value);
    QVariant Read(const QString &group, const QString &key) const;

    QString _strIniPath;  // empty: native user scope
    std::unique_ptr<QSettings> _pSettings;
    bool _bUnusable = false;
    QSettings::Status _unusableStatus = QSettings::NoError;
};
