#include "shell/PaneEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextCursor>

namespace {
// The upper pane reads with the caret keys only while it has the focus;
// without the focus it keeps no text interaction, so the senders' growing
// texts are not laid out to a caret at every refresh.
class CaretWhileFocused : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *pane = qobject_cast<QTextEdit *>(watched)) {
            if (event->type() == QEvent::FocusIn)
                pane->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
            else if (event->type() == QEvent::FocusOut)
                pane->setTextInteractionFlags(Qt::NoTextInteraction);
        }
        return false;
    }
};
}  // namespace

PaneEdit::PaneEdit(Role role, QWidget *parent) : QTextEdit(parent), _role(role)
{
    setAcceptRichText(false);
    setUndoRedoEnabled(role == Role::Lower);
    if (role == Role::Upper) {
        setObjectName(QStringLiteral("UpperPane"));
        setAccessibleName(QStringLiteral("Sent text"));
        setAccessibleDescription(QStringLiteral("The characters the program has sent"));
        setReadOnly(true);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::TabFocus);
        installEventFilter(new CaretWhileFocused(this));
    } else {
        setObjectName(QStringLiteral("LowerPane"));
        setAccessibleName(QStringLiteral("Your copy"));
        setAccessibleDescription(QStringLiteral("Type here what you hear"));
    }
    setTabChangesFocus(true);
}

void PaneEdit::SetTextKeepingPrefix(const QString &text)
{
    const QString shown = toPlainText();
    int common = 0;
    const int limit = std::min(shown.size(), text.size());
    while (common < limit && shown.at(common) == text.at(common))
        ++common;
    if (common == shown.size() && common == text.size())
        return;

    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(common);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setForeground(_bGrey ? QBrush(GreyColour()) : palette().brush(QPalette::Text));
    cursor.insertText(text.mid(common), format);
    cursor.endEditBlock();
}

int32_t PaneEdit::KeyCode(const QString &typedText)
{
    if (typedText.size() != 1 && !(typedText.size() == 2 && typedText.at(0).isHighSurrogate()))
        return NoCharacterKey;
    const char32_t code = typedText.toUpper().toUcs4().value(0);
    if (code < 0x20 || code == 0x7f)
        return NoCharacterKey;
    return static_cast<int32_t>(code);
}

void PaneEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (_role == Role::Lower && !text.isEmpty() && text != text.toUpper()) {
        QKeyEvent upper(event->type(), event->key(), event->modifiers(), text.toUpper(), event->isAutoRepeat(),
                        static_cast<ushort>(event->count()));
        QTextEdit::keyPressEvent(&upper);
        event->setAccepted(upper.isAccepted());
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void PaneEdit::keyReleaseEvent(QKeyEvent *event)
{
    QTextEdit::keyReleaseEvent(event);
    if (_role == Role::Lower && !event->isAutoRepeat())
        emit keyReleased(KeyCode(event->text()));
}

void PaneEdit::insertFromMimeData(const QMimeData *source)
{
    if (_role == Role::Lower && source && source->hasText()) {
        textCursor().insertText(source->text().toUpper());
        return;
    }
    QTextEdit::insertFromMimeData(source);
}

void PaneEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(QStringLiteral("Edit"), this);
    menu.setAccessibleName(QStringLiteral("Edit"));
    const bool editable = !isReadOnly();
    const bool selected = textCursor().hasSelection();
    QAction *cut = menu.addAction(QStringLiteral("Cu&t\tCtrl+X"), this, &QTextEdit::cut);
    cut->setEnabled(editable && selected);
    QAction *copy = menu.addAction(QStringLiteral("&Copy\tCtrl+C"), this, &QTextEdit::copy);
    copy->setEnabled(selected);
    QAction *paste = menu.addAction(QStringLiteral("&Paste\tCtrl+V"), this, &QTextEdit::paste);
    paste->setEnabled(editable && canPaste());
    menu.exec(event->globalPos());
}
