/*
 * Builds the dialog that shows one analysis twice, as a drawn timeline and as a read-only report.
 * TimelineView draws both rows afresh at each paint, scaled to its current size. The report is
 * written into the text box once, in the constructor, and ReportText reads it back from there. The
 * child widgets belong to the dialog through Qt's parent links.
 */
#include "training/sending/ui/DlgFistAnalysis.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Two rows of bars: what was keyed above, ideal timing below.
class TimelineView : public QWidget {
public:
    TimelineView(const FistAnalysis &analysis, QWidget *parent) : QWidget(parent), _analysis(analysis)
    {
        setObjectName(QStringLiteral("FistTimeline"));
        setAccessibleName(QStringLiteral("Last line against ideal timing"));
        setAccessibleDescription(analysis.TimelineText());
        setMinimumSize(480, 70);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        const auto &sent = _analysis.sentMarks;
        const auto &ideal = _analysis.idealMarks;
        if (sent.empty())
            return;
        // Both rows use the later of the two ends, so the same x means the same moment in each and
        // the slower row still fits.
        const double endMs =
            std::max(sent.back().startMs + sent.back().lengthMs, ideal.back().startMs + ideal.back().lengthMs);
        const int labelPx = 50;
        // At 480 px wide, 422 px are left for the bars: a line of 4220 ms gets 0.1 px per ms, and
        // a mark of 180 ms is 18 px long. The lower bound of 1 keeps a zero length from dividing
        // by zero.
        const double scale = (width() - labelPx - 8) / std::max(1.0, endMs);
        const int rowPx = (height() - 12) / 2;
        p.setPen(palette().text().color());
        p.drawText(QRect(4, 4, labelPx, rowPx), Qt::AlignVCenter, QStringLiteral("sent"));
        p.drawText(QRect(4, 8 + rowPx, labelPx, rowPx), Qt::AlignVCenter, QStringLiteral("ideal"));
        // A mark that scales to less than a pixel is still drawn 1 px wide, so it does not vanish
        // on a long line.
        auto row = [&](const std::vector<TimelineSpan> &spans, int top, const QColor &colour) {
            for (const TimelineSpan &s : spans)
                p.fillRect(QRectF(labelPx + s.startMs * scale, top + 4, std::max(1.0, s.lengthMs * scale), rowPx - 8),
                           colour);
        };
        row(sent, 4, palette().highlight().color());
        row(ideal, 8 + rowPx, palette().mid().color());
    }

private:
    // A copy, because repaints come long after the constructor's argument may be gone.
    FistAnalysis _analysis;
};
}  // namespace

DlgFistAnalysis::DlgFistAnalysis(const FistAnalysis &analysis, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FistAnalysisDialog"));
    setWindowTitle(QString::fromLatin1(kTitle));
    setAccessibleName(QString::fromLatin1(kTitle));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new TimelineView(analysis, this));
    _pText = new QPlainTextEdit(this);
    _pText->setObjectName(QStringLiteral("FistReport"));
    _pText->setAccessibleName(QStringLiteral("Fist analysis"));
    _pText->setReadOnly(true);
    _pText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Rows are laid out in columns: a row that wrapped would no longer line
    // up with the row under it.
    _pText->setLineWrapMode(QPlainTextEdit::NoWrap);
    _pText->setPlainText(analysis.Report());
    // Wide enough for a pair of timeline rows and the longest figure line.
    const QFontMetrics metrics(_pText->font());
    // The width is measured in the fixed font, so the font has to be set before this point.
    _pText->setMinimumSize(
        std::max(560, metrics.horizontalAdvance(QString(FistAnalysis::kTimelineColumns + 12, QLatin1Char('#')))), 260);
    layout->addWidget(_pText);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button has the reject role, so pressing it emits rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString DlgFistAnalysis::ReportText() const
{
    return _pText->toPlainText();
}
