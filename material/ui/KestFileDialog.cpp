/*
 * Converts a pipe-separated filter string into Qt name filters at construction and opens a modal
 * file dialog with them on each Show. The chosen path is left in FileName; a cancelled dialog
 * leaves the previous value there, so callers must go by the return value.
 */
#include "material/ui/KestFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

KestFileDialog::KestFileDialog(const QString &filter, QWidget *owner) : _filters(NameFilters(filter)), _owner(owner) {}

QStringList KestFileDialog::NameFilters(const QString &filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    // The closing bars split into empty strings: "Text (*.txt)|*.txt||" gives four parts, and
    // dropping the empty ones at the end leaves one pair.
    while (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    static const QRegularExpression kPatternsAtEnd(QStringLiteral("\\([^()]*\\)\\s*$"));
    QStringList filters;
    // Steps by whole pairs, so a last description without a pattern is left out.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString &description = parts.at(i);
        const QString patterns = QString(parts.at(i + 1)).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already names its patterns in brackets is shown
        // as it stands; Qt reads the patterns from those brackets.
        if (description.contains(kPatternsAtEnd) &&
            description.section(QLatin1Char('('), -1).chopped(1).trimmed() == patterns.trimmed())
            filters << description;
        else
            filters << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    return filters;
}

int KestFileDialog::Show()
{
    QFileDialog dialog(_owner);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters(_filters);
    dialog.setDirectory(QDir::current());
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return 0;
    FileName = QDir::toNativeSeparators(chosen.first());
    return 1;
}
