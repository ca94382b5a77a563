/*
 * Builds a window of buttons from the transmitter's Morse table and plays a character through a
 * callback when its button is clicked. Entries() collects the characters in display order, and the
 * constructor walks that list once, opening a new group box whenever the title changes. Each click
 * ends in Hear, which turns the callback's answer into the status text.
 */
#include "shell/HearTableDialog.h"

#include "engine/MorseTable.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The code as it is said: "dah dit dah".
QString Spoken(const QString &symbols)
{
    // Any symbol but a dot is read as a dah: ".-" becomes "dit dah". An empty code gives an empty
    // string.
    QStringList parts;
    for (QChar c : symbols)
        parts << (c == QLatin1Char('.') ? QStringLiteral("dit") : QStringLiteral("dah"));
    return parts.join(QLatin1Char(' '));
}

struct Prosign {
    int32_t code;
    const char *name;
};
constexpr Prosign kProsigns[] = {
    {morse::ProsignAR, "AR"}, {morse::ProsignAS, "AS"}, {morse::ProsignBK, "BK"}, {morse::ProsignCL, "CL"},
    {morse::ProsignK, "K"},   {morse::ProsignKN, "KN"}, {morse::ProsignSK, "SK"}, {morse::ProsignSN, "SN"},
};
}  // namespace

// Fills four separate lists and joins them at the end, because the constructor needs each group in
// one unbroken run. The scan meets 0 before 1, so the digits are turned one place to the left:
// 0123456789 becomes 1234567890.
std::vector<HearTableDialog::Entry> HearTableDialog::Entries()
{
    const MorseTable table(MorseTable::Kind::Transmitter);
    std::vector<Entry> letters, digits, others, prosigns;
    // Covers printable ASCII from '!' to '~'; the space and the delete code fall outside.
    for (int32_t code = 0x21; code < 0x7f; ++code) {
        if (code >= 'a' && code <= 'z')
            continue;  // the same codes as the capitals
        // A code the table does not know gets no entry, and so no button.
        const std::optional<std::string> symbols = table.Lookup(code);
        if (!symbols)
            continue;
        Entry entry{code, QString(QChar(code)), QString::fromStdString(*symbols)};
        (code >= 'A' && code <= 'Z' ? letters : code >= '0' && code <= '9' ? digits : others).push_back(entry);
    }
    // 1 to 9, then 0, as a key chart has them.
    if (!digits.empty() && digits.front().code == '0')
        std::rotate(digits.begin(), digits.begin() + 1, digits.end());
    for (const Prosign &p : kProsigns)
        if (const std::optional<std::string> symbols = table.Lookup(p.code))
            prosigns.push_back(
                {p.code, QStringLiteral("<%1>").arg(QLatin1String(p.name)), QString::fromStdString(*symbols)});
    std::vector<Entry> all;
    for (auto *group : {&letters, &digits, &others, &prosigns})
        all.insert(all.end(), group->begin(), group->end());
    return all;
}

HearTableDialog::HearTableDialog(std::function<QString(int32_t)> hear, QWidget *parent)
    : QDialog(parent), _hear(std::move(hear))
{
    setObjectName(QStringLiteral("HearTableDialog"));
    setWindowTitle(QStringLiteral("Hear the Table"));
    // Not modal, so the main window stays usable while this one is open.
    setModal(false);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(QStringLiteral("Click a character, or press Space on it, to hear it at the practice "
                                            "speed and tone."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    const std::vector<Entry> entries = Entries();
    QGroupBox *group = nullptr;
    QGridLayout *grid = nullptr;
    int index = 0;
    // Captures by reference, since it replaces the box and grid the loop below is filling.
    // Resetting index starts every box at its top left cell.
    auto startGroup = [&](const QString &title) {
        group = new QGroupBox(title);
        grid = new QGridLayout(group);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(4);
        layout->addWidget(group);
        index = 0;
    };
    for (const Entry &entry : entries) {
        const bool prosign = entry.label.startsWith(QLatin1Char('<'));
        const bool digit = entry.code >= '0' && entry.code <= '9';
        const bool letter = entry.code >= 'A' && entry.code <= 'Z';
        const QString title = prosign  ? QStringLiteral("Prosigns")
                              : letter ? QStringLiteral("Letters")
                              : digit  ? QStringLiteral("Digits")
                                       : QStringLiteral("Punctuation");
        // This works only because entries of one group follow each other; a mixed order would open
        // several boxes with the same title.
        if (!group || group->title() != title)
            startGroup(title);
        // Made without a parent; adding it to the grid gives it to the group box, which then
        // deletes it.
        auto *button = new QPushButton(entry.label + QStringLiteral("   ") + entry.symbols);
        button->setObjectName(QStringLiteral("hear ") + entry.label);
        QFont mono = button->font();
        mono.setFamily(QStringLiteral("Monospace"));
        mono.setStyleHint(QFont::TypeWriter);
        button->setFont(mono);
        button->setAccessibleName(entry.label + QStringLiteral(": ") + Spoken(entry.symbols));
        // Push buttons in a QDialog are auto-default, so Enter could otherwise press one and play
        // it.
        button->setAutoDefault(false);
        // The entry is captured by copy, as the list it comes from ends with the constructor.
        connect(button, &QPushButton::clicked, this, [this, entry] { Hear(entry); });
        constexpr int kColumns = 8;
        // Fills row by row: index 10 lands in row 1, column 2, both counted from zero.
        grid->addWidget(button, index / kColumns, index % kColumns);
        ++index;
        _buttons.emplace_back(entry.label, button);
    }
    _pStatus = new QLabel;
    _pStatus->setObjectName(QStringLiteral("HearTableStatus"));
    layout->addWidget(_pStatus);
}

// Needs the exact label, such as "K" or "<AR>", and gives null when no button has it.
QPushButton *HearTableDialog::ButtonFor(const QString &label) const
{
    for (const auto &[name, button] : _buttons)
        if (name == label)
            return button;
    return nullptr;
}

void HearTableDialog::Hear(const Entry &entry)
{
    // An empty answer means the character was accepted, and the line shows its label and code. Any
    // other text is the reason and is shown as it is. Without a callback a fixed reason takes its
    // place.
    const QString refused = _hear ? _hear(entry.code) : QStringLiteral("Nothing can play it.");
    _pStatus->setText(refused.isEmpty() ? QStringLiteral("%1   %2").arg(entry.label, entry.symbols) : refused);
}
