#include "shell/PaneEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <vector>

namespace {
// The upper pane reads with the caret keys only while it has the focus;
// without the focus it keeps no text interaction, so the senders' growing
// texts are not laid out to a caret at every refresh.
class CaretWhileFocused : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // FocusIn and FocusOut are only observed here: returning false lets the pane handle them
        // as usual.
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
        // setReadOnly picks interaction flags of its own, so this has to come after it.
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::TabFocus);
        // The pane is the filter's parent and deletes it.
        installEventFilter(new CaretWhileFocused(this));
    } else {
        setObjectName(QStringLiteral("LowerPane"));
        setAccessibleName(QStringLiteral("Your copy"));
        setAccessibleDescription(QStringLiteral("Type here what you hear"));
    }
    setTabChangesFocus(true);
}

namespace {
// Marks text written in grey, so a refresh that removes marks can keep it grey.
constexpr int kGreyProperty = QTextFormat::UserProperty + 1;
}  // namespace

void PaneEdit::SetTextKeepingPrefix(const QString &rawText)
{
    QString text = rawText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString shown = toPlainText();
    int common = 0;
    const int limit = std::min(shown.size(), text.size());
    while (common < limit && shown.at(common) == text.at(common))
        ++common;
    RemoveMarks(common);
    if (common == shown.size() && common == text.size())
        return;

    // A pane scrolled to its end (or not scrolled at all) follows the text
    // as it grows; one the reader scrolled back stays where it is.
    QScrollBar *bar = verticalScrollBar();
    const bool following = bar->value() >= bar->maximum();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(common);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    if (_bGrey) {
        format.setForeground(GreyColour());
        format.setProperty(kGreyProperty, true);
    }
    cursor.insertText(text.mid(common), format);
    cursor.endEditBlock();
    if (following)
        bar->setValue(bar->maximum());
}

void PaneEdit::RemoveMarks(int end)
{
    // A mark is the only format with a background in this pane. The ranges are
    // gathered first: changing a format splits the fragments being walked.
    struct Mark {
        int start;
        int end;
        bool grey;
    };
    std::vector<Mark> marks;
    for (QTextBlock block = document()->begin(); block.isValid() && block.position() < end; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.position() < end &&
                fragment.charFormat().hasProperty(QTextFormat::BackgroundBrush))
                marks.push_back({fragment.position(), std::min(fragment.position() + fragment.length(), end),
                                 fragment.charFormat().boolProperty(kGreyProperty)});
        }
    }
    for (const Mark &mark : marks) {
        QTextCharFormat plain;
        if (mark.grey) {
            plain.setForeground(GreyColour());
            plain.setProperty(kGreyProperty, true);
        }
        QTextCursor cursor(document());
        cursor.setPosition(mark.start);
        cursor.setPosition(mark.end, QTextCursor::KeepAnchor);
        cursor.setCharFormat(plain);
    }
}

int32_t PaneEdit::KeyCode(const QString &typedText)
{
    // Accepts one UTF-16 unit, or two when they form a surrogate pair, that is one typed
    // character. Empty text, as from an arrow key, gives NoCharacterKey.
    if (typedText.size() != 1 && !(typedText.size() == 2 && typedText.at(0).isHighSurrogate()))
        return NoCharacterKey;
    // Only the first code point of the upper-case form counts: "a" gives 65. Control characters,
    // such as the text of Enter or Backspace, are refused below.
    const char32_t code = typedText.toUpper().toUcs4().value(0);
    if (code < 0x20 || code == 0x7f)
        return NoCharacterKey;
    return static_cast<int32_t>(code);
}

// Ids made from scan codes carry the bit 0x40000000, which lies above Qt's key values, so they
// cannot clash with the key() fallback. Scan code 0x1E becomes 0x4000001E.
int PaneEdit::PressId(const QKeyEvent *event)
{
    // The physical key where the platform tells it: a release after Shift was
    // let go names another key (Slash for the Question it typed).
    if (event->nativeScanCode() != 0)
        return static_cast<int>(0x40000000u | event->nativeScanCode());
    return event->key();
}

bool PaneEdit::IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Mode_switch: return true;
    default: return false;
    }
}

void PaneEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Stored as typed, since KeyCode does the upper-casing at the release. Keys without text are
    // stored too, with an empty string, so that their release reports NoCharacterKey.
    if (_role == Role::Lower && !event->isAutoRepeat())
        _pressedText.insert(PressId(event), text);
    if (_role == Role::Lower && !text.isEmpty() && text != text.toUpper()) {
        // A key event's text cannot be changed, so a copy with capitals is handed to the base
        // class, and its accepted state is copied back for Qt to decide on propagation.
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
    if (_role != Role::Lower || event->isAutoRepeat() || IsModifierKey(event->key()))
        return;
    // A key whose press went elsewhere (a shortcut such as Ctrl+S, a dialog's
    // button) typed nothing here and is no answer.
    const int id = PressId(event);
    if (!_pressedText.contains(id))
        return;
    // take removes the entry, so one press yields at most one report.
    emit keyReleased(KeyCode(_pressedText.take(id)));
}

void PaneEdit::insertFromMimeData(const QMimeData *source)
{
    // Pasted text goes in as plain capitals and replaces the selection, if there is one.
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
    // The upper pane is read-only, so Cut and Paste stay disabled there and only Copy can become
    // available.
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
