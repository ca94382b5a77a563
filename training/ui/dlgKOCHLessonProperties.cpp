/*
 * Passes the KOCH order to the base dialog, which does all the building; only the object name is
 * set here.
 */
#include "training/ui/dlgKOCHLessonProperties.h"

#include "training/LessonCharSets.h"

dlgKOCHLessonProperties::dlgKOCHLessonProperties(const LessonCharSets &charSets, const QString &caption,
                                                 const std::vector<int32_t> &lessonChars, QWidget *parent)
    : LessonPropertiesDialog(charSets.KochOrder(), caption, lessonChars, parent)
{
    setObjectName(QStringLiteral("dlgKOCHLessonProperties"));
}
