/*
 * Joins a label, a line edit and two stacked arrow buttons into one numeric ribbon field. Typing
 * sets _bTyped and Enter sets _bReturned; the editingFinished handler uses up both to decide
 * whether to send the command and whether to emit entered. Spin writes the number and sends at
 * once, without that route.
 */
#include "shell/ribbon/RibbonEditBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

RibbonEditBox::RibbonEditBox(int id, const QString &text, int widthPx, int minValue, int maxValue, int initialValue,
                             QWidget *parent)
    : QWidget(parent), RibbonElement(id, text, Kind::EditBox), _iWidthPx(widthPx), _iMin(minValue), _iMax(maxValue)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(6);
    _pLabel = new QLabel(text, this);
    _pEdit = new QLineEdit(QString::number(initialValue), this);
    _pEdit->setFixedWidth(widthPx);
    _pLabel->setBuddy(_pEdit);

    auto *spin = new QWidget(this);
    auto *spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    _pUp = new QToolButton(spin);
    _pDown = new QToolButton(spin);
    for (QToolButton *b : {_pUp, _pDown}) {
        b->setFixedSize(16, 11);
        // A click on an arrow takes no focus, so it does not end an edit in the box.
        b->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow repeats clicked, and each repeat is a full Spin with its own command.
        b->setAutoRepeat(true);
        spinLayout->addWidget(b);
    }
    _pUp->setArrowType(Qt::UpArrow);
    _pDown->setArrowType(Qt::DownArrow);

    layout->addWidget(_pLabel);
    layout->addStretch(1);
    layout->addWidget(_pEdit);
    layout->addWidget(spin);

    const QString name = QString(text).remove(QLatin1Char('&'));
    setAccessibleName(name);
    _pEdit->setAccessibleName(name);
    _pUp->setAccessibleName(name + QStringLiteral(" up"));
    _pDown->setAccessibleName(name + QStringLiteral(" down"));
    setObjectName(QStringLiteral("RibbonEditBox_%1").arg(id));

    _pEdit->installEventFilter(this);
    connect(_pUp, &QToolButton::clicked, this, [this] { Spin(+1); });
    connect(_pDown, &QToolButton::clicked, this, [this] { Spin(-1); });
    // textEdited comes only from the user's typing, not from setText.
    connect(_pEdit, &QLineEdit::textEdited, this, [this] { _bTyped = true; });
    connect(_pEdit, &QLineEdit::returnPressed, this, [this] { _bReturned = true; });
    connect(_pEdit, &QLineEdit::editingFinished, this, [this] {
        // Both flags are cleared before anything is sent, so a focus loss caused by the command
        // does not send it twice. QLineEdit emits returnPressed before editingFinished, so the
        // flag is set by now.
        const bool returned = std::exchange(_bReturned, false);
        if (_bTyped) {
            _bTyped = false;
            SendCommand(Id());
        }
        if (returned)
            emit entered();
    });
}

void RibbonEditBox::ApplyState(const CommandState &state)
{
    setEnabled(state.enabled);
}

QString RibbonEditBox::GetEditText() const
{
    return _pEdit->text();
}

void RibbonEditBox::SetEditText(const QString &text)
{
    _pEdit->setText(text);
    // A text set by the program is no pending edit; leaving the box afterwards sends nothing.
    _bTyped = false;
}

void RibbonEditBox::Spin(int step)
{
    bool ok = false;
    const int current = _pEdit->text().trimmed().toInt(&ok);
    // With a range of 1 to 10, "10" stays 10 on a step up and "50" becomes 10 on a step down. Text
    // that is no number becomes 1 going up and 10 going down.
    const int next = ok ? std::clamp(current + step, _iMin, _iMax) : (step > 0 ? _iMin : _iMax);
    _pEdit->setText(QString::number(next));
    _bTyped = false;
    SendCommand(Id());
}

bool RibbonEditBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _pEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Spin(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
