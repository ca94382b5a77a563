#include "shell/ribbon/RibbonPanel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kRowsPerColumn = 3;
}

RibbonPanel::RibbonPanel(const QString &name, bool justified, QWidget *parent)
    : QWidget(parent), _strName(name), _bJustified(justified)
{
    setObjectName(QStringLiteral("RibbonPanel"));
    setAccessibleName(name);
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 3, 4, 1);
    outer->setSpacing(1);
    _pColumns = new QHBoxLayout;
    _pColumns->setSpacing(4);
    outer->addLayout(_pColumns, 1);
    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("RibbonPanelTitle"));
    title->setAlignment(Qt::AlignCenter);
    outer->addWidget(title);
}

void RibbonPanel::AddLarge(QWidget *control)
{
    _pColumn = nullptr;
    _pColumns->addWidget(control);
}

void RibbonPanel::AddSmall(QWidget *control)
{
    if (!_pColumn || _iInColumn == kRowsPerColumn) {
        _pColumn = new QVBoxLayout;
        _pColumn->setSpacing(2);
        _pColumn->setAlignment(Qt::AlignTop);
        _pColumns->addLayout(_pColumn);
        _iInColumn = 0;
    }
    _pColumn->addWidget(control, 0, _bJustified ? Qt::Alignment() : Qt::AlignLeft);
    ++_iInColumn;
}

void RibbonPanel::AddSeparator()
{
    _pColumn = nullptr;
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    _pColumns->addWidget(line);
}

void RibbonPanel::StartColumn()
{
    _pColumn = nullptr;
}
