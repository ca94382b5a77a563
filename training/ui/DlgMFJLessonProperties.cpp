/*
 * Passes the MFJ order to the base dialog, which does all the building; only the object name is
 * set here.
 */
#include "training/ui/DlgMFJLessonProperties.h"

#include "training/LessonCharSets.h"

DlgMFJLessonProperties::DlgMFJLessonProperties(const LessonCharSets &charSets, const QString &caption,
                                               const std::vector<int32_t> &lessonChars, QWidget *parent)
    : LessonPropertiesDialog(charSets.MfjOrder(), caption, lessonChars, parent)
{
    setObjectName(QStringLiteral("DlgMFJLessonProperties"));
}
