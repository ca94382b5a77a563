/*
 * Declares the dialog that LessonPropertiesDialog::Create returns for Mfj mode, adding only a
 * constructor to its base.
 */
#pragma once
// Lesson details in the MFJ order.

#include "training/ui/LessonPropertiesDialog.h"

class DlgMFJLessonProperties : public LessonPropertiesDialog {
    Q_OBJECT
public:
    DlgMFJLessonProperties(const LessonCharSets &charSets, const QString &caption,
                           const std::vector<int32_t> &lessonChars, QWidget *parent);
};
