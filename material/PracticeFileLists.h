#pragma once
// The word files and QSO files the learner keeps beside the program.
//
// 1. Scan lists "Word Files" and "QSO Files" in the current directory once
//    (the window does it when it is created): every regular, visible
//    entry, by name, becomes an entry with a command number of its own.
// 2. The first 21 word files take the numbers 10..30 and the first 20 QSO
//    files 31..50; further files continue in 40000..44999 and 45000..49999,
//    so every listed file reaches its handler and no number is shared with
//    another command. Files beyond the last number are not listed.
// 3. The window adds one menu item per entry under Send Words / Send QSO and
//    routes the numbers back; the senders look the number up here and open
//    the file by the path built from the folder and the listed name.
// 4. ReadWords gives a word file's words for sending practice's text: every
//    line of the file (an empty line does not end it), split at blanks,
//    upper-cased; ReadWordsChecked also tells a read that failed before the
//    end.

#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class PracticeFileLists {
public:
    struct WORDSQSOsFILENAMES {
        uint32_t iCommand = 0;
        QString strFileName;  // name as listed, extension included, no folder
    };

    static constexpr const char *kWordFolder = "Word Files";
    static constexpr const char *kQsoFolder = "QSO Files";

    // Lists both folders under baseDir (the current directory when empty).
    // Replaces what an earlier scan found.
    void Scan(const QString &baseDir = QString());

    // Command number of the index-th listed file, or 0 when the range is full.
    static uint32_t WordCommandFor(int index);
    static uint32_t QsoCommandFor(int index);
    // Whether a command number belongs to the word (or QSO) file items. 30 is
    // a word file number.
    static bool IsWordFileCommand(int command);
    static bool IsQsoFileCommand(int command);

    // The first entry carrying the command, or nullptr.
    const WORDSQSOsFILENAMES *FindWordFile(int command) const;
    const WORDSQSOsFILENAMES *FindQsoFile(int command) const;

    // "Word Files/<name>" and "QSO Files/<name>" with the platform's separator,
    // relative to the current directory (or to the scanned baseDir).
    QString WordFilePath(const WORDSQSOsFILENAMES &entry) const;
    QString QsoFilePath(const WORDSQSOsFILENAMES &entry) const;

    // The words of a word file (single-byte text), upper-cased, in file
    // order; empty when it cannot be read.
    static QStringList ReadWords(const QString &path);
    // The same, and whether a read failed before the end of the file.
    static QStringList ReadWordsChecked(const QString &path, bool *cutShort);

    QVector<WORDSQSOsFILENAMES> _arrWordFiles;
    QVector<WORDSQSOsFILENAMES> _arrQsoFiles;

private:
    QString PathIn(const char *folder, const QString &name) const;
    QString _strBaseDir;
};
