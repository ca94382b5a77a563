/*
 * Declares the dialog that LessonPropertiesDialog::Create returns for modes other than Mfj, adding
 * only a constructor.
 */
#pragma once
// Lesson details in the KOCH order.

#include "training/ui/LessonPropertiesDialog.h"

class dlgKOCHLessonProperties : public LessonPropertiesDialog {
    Q_OBJECT
public:
    dlgKOCHLessonProperties(const LessonCharSets &charSets, const QString &caption,
                            const std::vector<int32_t> &lessonChars, QWidget *parent);
};
