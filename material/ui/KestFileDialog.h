#pragma once
// The open-file dialog with which the learner picks a text file to send.
//
// 1. The filter is given the classic way, description and pattern pairs
//    separated by "|" and closed by "||" ("Text Files(Ansi) (*.txt)|*.txt||"),
//    and becomes the dialog's name filters.
// 2. Only an existing file in an existing folder can be chosen; the default
//    suffix is ".txt"; the process's current directory is not changed.
// 3. Show returns 1 when a file was chosen (FileName then holds its full
//    path) and 0 when the learner cancelled.

#include <QString>
#include <QStringList>

class QWidget;

class KestFileDialog {
public:
    KestFileDialog(const QString &filter, QWidget *owner);
    virtual ~KestFileDialog() = default;

    virtual int Show();

    // "Description|pattern|...||" as Qt name filters ("Description (pattern)").
    static QStringList NameFilters(const QString &filter);

    QString FileName;

private:
    QStringList _filters;
    QWidget *_owner;
};
