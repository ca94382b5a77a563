#pragma once
// The lesson details dialog: one check box per character of a character
// order, only the selected lesson's shown and ticked. Informative only: what
// the learner ticks is not read, the lesson always draws its full pool.
//
// 1. OnBtLessonDetails builds the lesson's characters (the first lesson + 2 of
//    the order), the caption "Lesson %d (%d Chars) KOCH Mode" / "... MFJ Mode",
//    and runs the order's dialog modally. Special lessons (index above 38)
//    have no details.
// 2. The dialog lays out the static text, OK, Cancel and 40 check boxes
//    (characters 0..39 of the order) in three rows, at their places in
//    dialog units of the dialog's font.
// 3. OnInitDialog sets the caption, hides all boxes and shows and ticks one
//    box per lesson character; OK and Cancel only close.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class LessonCharSets;
class QCheckBox;
class QLabel;
class QPushButton;

class LessonPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int BoxCount = 40;
    static constexpr int FirstBoxId = 1000;

    static void OnBtLessonDetails(int lessonIndex, int charMode, const LessonCharSets &charSets, QWidget *parent);
    // The dialog OnBtLessonDetails would run, initialised; null for a lesson without details.
    static std::unique_ptr<LessonPropertiesDialog> Create(int lessonIndex, int charMode, const LessonCharSets &charSets,
                                                          QWidget *parent);
    static QString Caption(int lessonIndex, int charMode);

    QCheckBox *Box(int index) const { return _arrBoxes[static_cast<std::size_t>(index)]; }
    QLabel *Text() const { return _pText; }
    QPushButton *OkButton() const { return _pOk; }
    QPushButton *CancelButton() const { return _pCancel; }

protected:
    LessonPropertiesDialog(std::string_view order, const QString &caption, const std::vector<int32_t> &lessonChars,
                           QWidget *parent);

    bool OnInitDialog();
    void OnOK();

private:
    QRect DialogUnits(int x, int y, int width, int height) const;

    QString _strCaption;
    std::vector<int32_t> _arrLessonChars;
    QLabel *_pText = nullptr;
    QPushButton *_pOk = nullptr;
    QPushButton *_pCancel = nullptr;
    std::vector<QCheckBox *> _arrBoxes;
};
