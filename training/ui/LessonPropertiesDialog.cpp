/*
 * Builds the lesson details dialog at fixed places and shows the boxes that belong to the lesson.
 * Create turns away lessons without details, takes the caption and the character pool, and picks
 * the subclass for the character mode; OnBtLessonDetails runs the result modally. The constructor
 * makes the full set of boxes first and then calls OnInitDialog, which relies on them being there.
 */
#include "training/ui/LessonPropertiesDialog.h"

#include "training/LessonCharSets.h"
#include "training/ui/DlgMFJLessonProperties.h"
#include "training/ui/dlgKOCHLessonProperties.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {
constexpr int kColumnsX[17] = {7, 27, 49, 71, 93, 115, 138, 160, 182, 204, 226, 248, 270, 292, 314, 336, 358};
// Three rows of 17 give 51 places; the 40 boxes fill two rows and the first 6 places of the third.
constexpr int kRowsY[3] = {42, 64, 86};
constexpr int kBoxesPerRow = 17;

}  // namespace

// Both numbers come from the index alone, not from the pool: index 0 gives "Lesson 1 (2 Chars)". A
// mode other than Mfj is captioned as KOCH.
QString LessonPropertiesDialog::Caption(int lessonIndex, int charMode)
{
    return QString::asprintf(charMode == LessonCharSets::Mfj ? "Lesson %d (%d Chars) MFJ Mode"
                                                             : "Lesson %d (%d Chars) KOCH Mode",
                             lessonIndex + 1, lessonIndex + 2);
}

std::unique_ptr<LessonPropertiesDialog> LessonPropertiesDialog::Create(int lessonIndex, int charMode,
                                                                       const LessonCharSets &charSets, QWidget *parent)
{
    if (!LessonCharSets::IsRegularLesson(lessonIndex))
        return nullptr;
    const QString caption = Caption(lessonIndex, charMode);
    const std::vector<int32_t> chars = charSets.Pool(lessonIndex, charMode);
    if (charMode == LessonCharSets::Mfj)
        return std::make_unique<DlgMFJLessonProperties>(charSets, caption, chars, parent);
    return std::make_unique<dlgKOCHLessonProperties>(charSets, caption, chars, parent);
}

void LessonPropertiesDialog::OnBtLessonDetails(int lessonIndex, int charMode, const LessonCharSets &charSets,
                                               QWidget *parent)
{
    // The pointer owns the dialog for the length of this statement, so it is destroyed as soon as
    // exec returns, even though it has a Qt parent.
    if (std::unique_ptr<LessonPropertiesDialog> dialog = Create(lessonIndex, charMode, charSets, parent))
        dialog->exec();
}

LessonPropertiesDialog::LessonPropertiesDialog(std::string_view order, const QString &caption,
                                               const std::vector<int32_t> &lessonChars, QWidget *parent)
    : QDialog(parent), _strCaption(caption), _arrLessonChars(lessonChars)
{
    setWindowTitle(QStringLiteral("Lesson Properties"));
    setModal(true);

    _pText = new QLabel(QStringLiteral("You can control which characters to include/exclude from this Lesson. "), this);
    _pText->setWordWrap(true);
    _pText->setGeometry(DialogUnits(7, 7, 385, 25));

    _pOk = new QPushButton(QStringLiteral("OK"), this);
    _pOk->setDefault(true);
    _pOk->setGeometry(DialogUnits(280, 155, 50, 14));
    connect(_pOk, &QPushButton::clicked, this, [this] { OnOK(); });

    _pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    _pCancel->setGeometry(DialogUnits(342, 155, 50, 14));
    connect(_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // An order with fewer than 40 characters still gets 40 boxes, the rest labelled with a null
    // character. Box 20 is named "check1020" and stands in row 1, column 3, at x 71, y 64.
    for (int i = 0; i < BoxCount; ++i) {
        const QChar character =
            i < static_cast<int>(order.size()) ? QLatin1Char(order[static_cast<std::size_t>(i)]) : QChar();
        auto *box = new QCheckBox(QString(character), this);
        box->setObjectName(QStringLiteral("check%1").arg(FirstBoxId + i));
        const int row = i / kBoxesPerRow;
        box->setGeometry(DialogUnits(kColumnsX[i % kBoxesPerRow], kRowsY[row], 21, 10));
        _arrBoxes.push_back(box);
    }
    setFixedSize(DialogUnits(0, 0, 399, 176).size());
    OnInitDialog();
}

// A horizontal unit is a quarter of the average character width, a vertical one an eighth of the
// font height. With a font of 8 by 16 px, the OK button's (280, 155, 50, 14) becomes (560, 310,
// 100, 28). Multiplying before dividing keeps the rounding loss below one pixel.
QRect LessonPropertiesDialog::DialogUnits(int x, int y, int width, int height) const
{
    const QFontMetrics metrics(font());
    const int baseX = std::max(1, metrics.averageCharWidth());
    const int baseY = std::max(1, metrics.height());
    return QRect(x * baseX / 4, y * baseY / 8, width * baseX / 4, height * baseY / 8);
}

bool LessonPropertiesDialog::OnInitDialog()
{
    setWindowTitle(_strCaption);
    for (QCheckBox *box : _arrBoxes)
        box->setVisible(false);
    // The size of the pool is used, not its contents: box i stands for character i of the order,
    // so the pool has to be the order's beginning. The limit keeps a larger pool from indexing
    // past the last box.
    const int shown = std::min(static_cast<int>(_arrLessonChars.size()), BoxCount);
    for (int i = 0; i < shown; ++i) {
        _arrBoxes[static_cast<std::size_t>(i)]->setVisible(true);
        _arrBoxes[static_cast<std::size_t>(i)]->setChecked(true);
    }
    return true;
}

void LessonPropertiesDialog::OnOK()
{
    accept();
}
