#include "shell/RibbonDefinition.h"

#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"
#include "shell/RibbonIcons.h"
#include "styles/LookCatalogue.h"
#include "training/CommandIds.h"
#include "training/sending/DecodedReadout.h"

#include <QToolButton>
#include <type_traits>

namespace ribbondefinition {
namespace {
// The command strings: description, then "\n", then the title.
QString CommandString(int id, const QString &webHost)
{
    using namespace cmd;
    switch (id) {
    case ID_CB_SPEED: return QStringLiteral("Select the desired Speed to send morse code\nMorse Speed");
    case ID_CB_EFFECTIVESPEED:
        return QStringLiteral("Sets the pause between each character. The right pause is the same as the sending speed\nEffective speed");
    case ID_SP_TONEFRQ: return QStringLiteral("CW tone Frequency default(800Hz)\nTone Frequency");
    case ID_ACTIONS_STARTCW: return QStringLiteral("Start Sending CW \nStart Lesson");
    case ID_CB_CHARMODE: return QStringLiteral("Selects the character order for each lesson\nCharacter order");
    case ID_CB_SCOUT:
        return QStringLiteral("Select the Appropriate Soundcard or serial Tranceiver interface to Send CW\nSoundcard Device");
    case ID_FILE_LIVEUPDATE: return QStringLiteral("Check for new version\nLive Update");
    case ID_FILE_TECHNICALSUPPORT: return QStringLiteral("Ask for Technical support about the program\nTechnical support");
    case ID_FILE_ERRORREPORT: return QStringLiteral("Send a Report for a bug by email\nSend Error Report");
    case ID_FILE_WEBLOCATION: return QStringLiteral("Go To %1\nWeb Location").arg(webHost);
    case ID_BT_LESSON_DETAILS:
        return QStringLiteral("Displays the Details (which chars) of the Selected Lesson\nLesson Details");
    case ID_TYPEHEAR:
        return QStringLiteral("Type in the Lower Window and you will hear the morse code.Helps to easily learn group "
                              "letters like (S,H,5) or (D,B,6)\nType and Hear");
    case ID_BT_CLS: return QStringLiteral("Clear upper and lower window\nClear Screen");
    case ID_BT_SHOWMORSETABLE: return QStringLiteral("Show the Morse Table with symbols\nMorse Table");
    case ID_CB_CW: return QStringLiteral("Select the Serial Pin that key the tranceiver's CW Key\nTraceiver Serial Pin");
    case ID_CH_PRESHOW: return QStringLiteral("Show the Character just after sent\nShow After");
    case ID_CH_WAITBEFORENEXT:
        return QStringLiteral("Send the Character, wait for the user to type it and continuew\nWait Before Next");
    case ID_CH_SAVE2FILE: return QStringLiteral("Saves all the lesson to .wav file\nSave Wav");
    case ID_CB_KEY: return QStringLiteral("Select the Serial Pin that you connected a CW Key\nCW Key Pin");
    case ID_BT_SEND_PRACTICE:
        return QStringLiteral("Key Morse code with the space bar, the paddles (Left and Right Ctrl) or the key chosen in "
                              "the Key list; hear it and see it decoded\nSend Practice");
    case ID_CB_SENDTEXT:
        return QStringLiteral("A text to key in Send Practice: the lesson's characters or the words of a word file, "
                              "shown in the upper window; Compare Text scores your decoded copy against it\nText to Send");
    case ID_APP_ABOUT: return QStringLiteral("Display program information, version number and copyright\nAbout");
    case ID_APP_EXIT: return QStringLiteral("Quit the application; prompts to save documents\nExit");
    case ID_HELP: return QStringLiteral("Display Help\nHelp");
    case ID_BT_PROGRESS:
        return QStringLiteral("Shows the accuracy of every compared session, per character and the commonest "
                              "confusions\nProgress");
    case ID_CH_FAVOURWEAK:
        return QStringLiteral("Lessons send the characters you miss most more often\nFavour Weak Characters");
    case ID_CH_COURSEMODE:
        return QStringLiteral("When the Progress view says you are ready for the next lesson, Start Lesson offers to "
                              "move on to it\nCourse Mode");
    case ID_BT_LISTENING_FILE:
        return QStringLiteral("Makes an audio file of the current practice to take along, with the answer spoken or "
                              "sent again after each item\nMake Listening File");
    case ID_BT_HEAR_TABLE:
        return QStringLiteral("Every character and prosign with its code: click one to hear it at the practice speed "
                              "and tone\nHear the Table");
    case ID_CB_READDECODED:
        return QStringLiteral("What a screen reader says of your keying in Send Practice: each word as it "
                              "completes, each character, or nothing\nRead Decoded");
    case ID_CH_ALIGNEDSCORING:
        return QStringLiteral("Compare Text lines your copy up with what was sent, so a dropped or extra character "
                              "counts once and the rest is not shifted\nAligned Scoring");
    case ID_BT_INSTANT_RECOGNITION:
        return QStringLiteral("Plays one character, word or call at a time: type it the moment you hear it. Your "
                              "time is measured, and what you miss comes back soon\nInstant Recognition");
    case ID_CB_RECOGNITION_ITEMS:
        return QStringLiteral("What Instant Recognition plays: the current lesson's characters, the words of a word "
                              "file, or random callsigns\nItems");
    case ID_SP_RECOGNITION_GAP:
        return QStringLiteral("The pause after a right answer before the next item (0 to 2000 ms)\nGap (ms)");
    case ID_SP_RECOGNITION_LIMIT:
        return QStringLiteral("How long an answer may take before it counts as wrong (500 to 10000 ms)\nTime Limit (ms)");
    case ID_BT_PILEUP:
        return QStringLiteral("Several stations answer your CQ at once: pick one out, work it from the keyboard as in a "
                              "contest (F1 CQ, F5 call, F2 exchange, Enter), and see your log checked\nPileup");
    case ID_SP_PILEUP_MINUTES: return QStringLiteral("How long a pileup runs, 1 to 60 minutes\nPileup Minutes");
    case ID_SP_PILEUP_ACTIVITY:
        return QStringLiteral("How many stations answer a CQ, 1 to 10 (the number varies around it)\nActivity");
    case ID_CB_PILEUP_MYCALL: return QStringLiteral("The callsign you send in the pileup\nMy Call");
    case ID_CH_PILEUP_BREAKIN:
        return QStringLiteral("Mute the stations while you transmit, as with full break-in\nBreak-in");
    case ID_CB_PILEUP_EXCHANGE: return QStringLiteral("The exchange of the pileup's contest\nExchange");
    case ID_SP_EXACTSPEED:
        return QStringLiteral("Any character speed from 5 to 90 WPM, also between the Speed list's steps\nExact Speed");
    case ID_SP_EXACTSPEEDEFF:
        return QStringLiteral("Any effective speed from 1 WPM up to the character speed\nExact Effective Speed");
    case ID_CH_STANDARDSPACING:
        return QStringLiteral("Gaps of 3 dots between characters and 7 between words, as PARIS timing has them, "
                              "stretched as Farnsworth timing does at a lower effective speed. Off: 5 and 12 dots "
                              "at equal speeds\nStandard Spacing");
    case ID_CB_GROUPLENGTH:
        return QStringLiteral("How many characters a lesson's groups have: Random as the lessons draw them, or "
                              "always 1 to 10\nGroup Length");
    case ID_CH_HIDESENTTEXT:
        return QStringLiteral("The upper window stays empty while you copy and shows what was sent at Stop or at the "
                              "end of the run\nHide Sent Text");
    case ID_SP_VOLUME:
        return QStringLiteral("The volume of the lessons, the sidetone, the beep and the pileup, and of what is "
                              "recorded, from -40 to 0 dB (0: full scale)\nVolume (dB)");
    default: return QString();
    }
}

// Gives an element its tooltip and picture.
class Dresser {
public:
    explicit Dresser(const QString &webHost) : _webHost(webHost) {}
    template <class T>
    T *operator()(T *element) const
    {
        const ToolTipText tip = ToolTipFor(element->Id(), _webHost);
        if (!tip.title.isEmpty() || !tip.description.isEmpty())
            element->SetToolTip(tip.title, tip.description);
        for (const FunctionKey &key : FunctionKeys())
            if (key.id == element->Id())
                element->SetShortcutText(QString::fromLatin1(key.name));
        if constexpr (std::is_base_of_v<RibbonButton, T> || std::is_base_of_v<RibbonMenuItem, T>)
            element->setIcon(ribbonicons::ForCommand(element->Id()));
        return element;
    }

private:
    QString _webHost;
};

using Place = Ribbon::Place;

// --- the Training category: what the program offers beyond the lessons ----------------
// One function per panel; a new panel is one more function and one more row in
// kTrainingPanels.
struct PanelContent {
    const char *name;
    const char *keyTip;
    bool justified;
    void (*fill)(Ribbon &, RibbonPanel *, const Dresser &);
};

void FillSending(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonButton(ID_BT_SEND_PRACTICE, QStringLiteral("Send Practice"), true)), Place::Large);
    r.AddToPanel(panel, dress(new RibbonComboBox(ID_CB_SENDTEXT, QStringLiteral("Text to Send"), 140, false)));
    auto *read = new RibbonComboBox(ID_CB_READDECODED, QStringLiteral("Read Decoded"), 140, false);
    for (const char *mode : DecodedReadout::kModeNames)
        read->AddItem(QString::fromLatin1(mode));
    r.AddToPanel(panel, dress(read));
}

void FillConditions(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_BANDCONDITIONS, QStringLiteral("Band Conditions"))));
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_SNR, QStringLiteral("SNR (dB)"), 50, -20, 60, 10)));
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_QSB, QStringLiteral("QSB (dB)"), 50, 0, 60, 0)));
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_QRM, QStringLiteral("QRM"))));
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_QRN, QStringLiteral("QRN (/min)"), 50, 0, 600, 0)));
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_JITTER, QStringLiteral("Jitter (%)"), 50, 0, 50, 0)));
}

void FillProgress(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonButton(ID_BT_PROGRESS, QStringLiteral("Progress"), true)), Place::Large);
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_FAVOURWEAK, QStringLiteral("Favour Weak Characters"))));
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_COURSEMODE, QStringLiteral("Course Mode"))));
}

void FillScoring(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_ALIGNEDSCORING, QStringLiteral("Aligned Scoring"))));
}

void FillListening(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonButton(ID_BT_LISTENING_FILE, QStringLiteral("Make Listening File…"), true)),
                 Place::Large);
    r.AddToPanel(panel, dress(new RibbonButton(ID_BT_HEAR_TABLE, QStringLiteral("Hear the Table"), false)));
}

void FillRecognition(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonButton(ID_BT_INSTANT_RECOGNITION, QStringLiteral("Instant Recognition"), true)),
                 Place::Large);
    r.AddToPanel(panel, dress(new RibbonComboBox(ID_CB_RECOGNITION_ITEMS, QStringLiteral("Items"), 140, false)));
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_RECOGNITION_GAP, QStringLiteral("Gap (ms)"), 50, 0, 2000, 300)));
    r.AddToPanel(panel,
                 dress(new RibbonEditBox(ID_SP_RECOGNITION_LIMIT, QStringLiteral("Time Limit (ms)"), 50, 500, 10000, 3000)));
}

void FillPileup(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    // A start button as large as the other practices' ones; the numbers and
    // Break-in in one column, the two lists in the next.
    r.AddToPanel(panel, dress(new RibbonButton(ID_BT_PILEUP, QStringLiteral("Pileup"), true)), Place::AlwaysLarge);
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_PILEUP_MINUTES, QStringLiteral("Minutes"), 50, 1, 60, 10)));
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_PILEUP_ACTIVITY, QStringLiteral("Activity"), 50, 1, 10, 3)));
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_PILEUP_BREAKIN, QStringLiteral("Break-in"))));
    panel->StartColumn();
    r.AddToPanel(panel, dress(new RibbonComboBox(ID_CB_PILEUP_MYCALL, QStringLiteral("My Call"), 90, true)));
    r.AddToPanel(panel, dress(new RibbonComboBox(ID_CB_PILEUP_EXCHANGE, QStringLiteral("Exchange"), 150, false)));
}

void FillTiming(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    using namespace cmd;
    r.AddToPanel(panel, dress(new RibbonEditBox(ID_SP_EXACTSPEED, QStringLiteral("Exact Speed"), 40, 5, 90, 25)));
    r.AddToPanel(panel,
                 dress(new RibbonEditBox(ID_SP_EXACTSPEEDEFF, QStringLiteral("Exact Effective Speed"), 40, 1, 90, 25)));
    r.AddToPanel(panel, dress(new RibbonCheckBox(ID_CH_STANDARDSPACING, QStringLiteral("Standard Spacing"))));
    r.AddToPanel(panel, dress(new RibbonComboBox(ID_CB_GROUPLENGTH, QStringLiteral("Group Length"), 60, false)));
}

void FillCopying(Ribbon &r, RibbonPanel *panel, const Dresser &dress)
{
    r.AddToPanel(panel, dress(new RibbonCheckBox(cmd::ID_CH_HIDESENTTEXT, QStringLiteral("Hide Sent Text"))));
    r.AddToPanel(panel, dress(new RibbonEditBox(cmd::ID_SP_VOLUME, QStringLiteral("Volume (dB)"), 50, -40, 0, 0)));
}

const PanelContent kTrainingPanels[] = {
    {"Sending", "S", false, &FillSending},
    {"Conditions", "C", true, &FillConditions},
    {"Progress", "P", false, &FillProgress},
    {"Scoring", "G", false, &FillScoring},
    {"Listening", "L", false, &FillListening},
    {"Recognition", "R", true, &FillRecognition},
    {"Pileup", "U", true, &FillPileup},
    {"Timing", "M", true, &FillTiming},
    {"Copying", "Y", false, &FillCopying},
};

RibbonPanel *NewPanel(Ribbon &r, int category, const QString &name, bool justified, const QString &keyTip)
{
    RibbonPanel *panel = r.AddPanel(category, name, justified, keyTip);
    panel->SetImage(ribbonicons::ForPanel(name));
    return panel;
}
}  // namespace

const std::vector<FunctionKey> &FunctionKeys()
{
    using namespace cmd;
    static const std::vector<FunctionKey> keys{
        {ID_ACTIONS_COMPARETEXT, Qt::Key_F7, "F7"},
        {ID_BT_CLS, Qt::Key_F8, "F8"},
        {ID_BT_SEND_PRACTICE, Qt::Key_F9, "F9"},
        {ID_BT_PROGRESS, Qt::Key_F10, "F10"},
    };
    return keys;
}

ToolTipText ToolTipFor(int id, const QString &webHost)
{
    const QString text = CommandString(id, webHost);
    const int split = text.indexOf(QLatin1Char('\n'));
    if (split < 0)
        return {};
    return {text.mid(split + 1), text.left(split)};
}

void Build(Ribbon &r, const QString &webHost)
{
    using namespace cmd;
    const Dresser dress(webHost);
    r.SetApplicationIcon(ribbonicons::ApplicationIcon());

    // Application button: the "File" menu.
    for (auto [id, text] : {std::pair{ID_FILE_LIVEUPDATE, "Live Update"}, std::pair{ID_FILE_WEBLOCATION, "Web Location"},
                            std::pair{ID_FILE_ERRORREPORT, "Send Error Report"},
                            std::pair{ID_FILE_TECHNICALSUPPORT, "Technical Support"}})
        dress(r.AddApplicationMenuItem(id, QString::fromLatin1(text)));
    r.AddRecentDocuments(QStringLiteral("Recent Documents"), 300);
    dress(r.AddApplicationExit(ID_APP_EXIT, QStringLiteral("E&xit")));

    // Quick access toolbar.
    dress(r.AddQuickAccessButton(ID_FILE_NEW, QStringLiteral("New")));
    dress(r.AddQuickAccessButton(ID_FILE_OPEN, QStringLiteral("Open")));
    dress(r.AddQuickAccessButton(ID_FILE_SAVE, QStringLiteral("Save")));
    dress(r.AddQuickAccessButton(ID_FILE_PRINT_DIRECT, QStringLiteral("Quick Print")));

    // Category "Home": the lessons and the senders.
    const int home = r.AddCategory(QStringLiteral("Home"), QStringLiteral("H"));

    RibbonPanel *actions = NewPanel(r, home, QStringLiteral("Actions"), false, QStringLiteral("A"));
    r.AddToPanel(actions, dress(new RibbonButton(ID_ACTIONS_STARTCW, QStringLiteral("Start Lesson"), true)), Place::Large);
    r.AddToPanel(actions, dress(new RibbonButton(ID_BT_SEND_CALLS, QStringLiteral("Send Calls"), true)), Place::AlwaysLarge);
    r.AddToPanel(actions, dress(new RibbonButton(ID_ACTIONS_SENDTEXTFILE, QStringLiteral("Send Text File"), false)));
    r.AddToPanel(actions, dress(new RibbonButton(ID_ACTIONS_SENDWORDS, QStringLiteral("Send Words"), false)));
    r.AddToPanel(actions, dress(new RibbonButton(ID_ACTIONS_SENDQSO, QStringLiteral("Send QSO"), false)));
    r.AddToPanel(actions, dress(new RibbonButton(ID_TYPEHEAR, QStringLiteral("Type and Hear"), true)), Place::Large);
    actions->AddSeparator();
    r.AddToPanel(actions, dress(new RibbonButton(ID_ACTIONS_STOPCW, QStringLiteral("Stop Sending"), true)), Place::Large);
    r.AddToPanel(actions, dress(new RibbonButton(ID_ACTIONS_COMPARETEXT, QStringLiteral("Compare Text"), true)), Place::Large);
    r.AddToPanel(actions, dress(new RibbonButton(ID_BT_CLS, QStringLiteral("Clear Screen"), false)));
    r.AddToPanel(actions, dress(new RibbonButton(ID_BT_SHOWMORSETABLE, QStringLiteral("Show Morse Table"), false)));
    r.AddToPanel(actions, dress(new RibbonCheckBox(ID_CH_SAVE2FILE, QStringLiteral("Save to .wav file"))));

    RibbonPanel *cw = NewPanel(r, home, QStringLiteral("CW"), true, QStringLiteral("C"));
    auto *speed = new RibbonComboBox(ID_CB_SPEED, QStringLiteral("Speed (WPM)"), 50, false);
    for (int wpm = 15; wpm <= 90; wpm += 5)
        speed->AddItem(QString::number(wpm));
    r.AddToPanel(cw, dress(speed));
    r.AddToPanel(cw, dress(new RibbonComboBox(ID_CB_EFFECTIVESPEED, QStringLiteral("Effective Speed"), 50, false)));
    r.AddToPanel(cw, dress(new RibbonEditBox(ID_SP_TONEFRQ, QStringLiteral("Tone Frequency"), 60, 600, 1200, 800)));
    cw->StartColumn();
    r.AddToPanel(cw, dress(new RibbonComboBox(ID_CB_SCOUT, QStringLiteral("Device"), 108, false)));
    auto *trx = new RibbonComboBox(ID_CB_CW, QStringLiteral("Tranceiver"), 108, false);
    trx->AddItem(QStringLiteral("RTS"));
    trx->AddItem(QStringLiteral("DTR"));
    r.AddToPanel(cw, dress(trx));
    r.AddToPanel(cw, dress(new RibbonComboBox(ID_CB_KEY, QStringLiteral("Key"), 108, true)));

    RibbonPanel *lesson = NewPanel(r, home, QStringLiteral("Lesson"), true, QStringLiteral("L"));
    r.AddToPanel(lesson, dress(new RibbonComboBox(ID_CB_LESSONS, QStringLiteral("Lesson No"), 108, false)));
    auto *charMode = new RibbonComboBox(ID_CB_CHARMODE, QStringLiteral("Char Mode"), 108, false);
    charMode->AddItem(QStringLiteral("KOCH"));
    charMode->AddItem(QStringLiteral("MFJ"));
    r.AddToPanel(lesson, dress(charMode));
    r.AddToPanel(lesson, dress(new RibbonEditBox(ID_LESSONLENGTH_TIME, QStringLiteral("Lesson Length(min)"), 70, 1, 30, 5)));
    r.AddToPanel(lesson, dress(new RibbonButton(ID_BT_LESSON_DETAILS, QStringLiteral("Lesson Details"), true)), Place::Large);
    r.AddToPanel(lesson, dress(new RibbonCheckBox(ID_CH_WAITBEFORENEXT, QStringLiteral("Wait Before Next"))));
    r.AddToPanel(lesson, dress(new RibbonCheckBox(ID_CH_PRESHOW, QStringLiteral("Show After"))));
    r.AddToPanel(lesson, dress(new RibbonCheckBox(ID_CH_BEEPONERROR, QStringLiteral("Beep On Error"))));

    RibbonPanel *view = NewPanel(r, home, QStringLiteral("View"), false, QStringLiteral("V"));
    for (auto [id, text] : {std::pair{ID_BT_FONT_INCREASE, "Increase Fonts"}, std::pair{ID_BT_DECREASE_FONTS, "Decrease Fonts"}}) {
        auto *step = new RibbonButton(id, QString::fromLatin1(text), false);
        step->SetRepeatable(true);  // pressed until the size suits
        r.AddToPanel(view, dress(step));
    }

    // Category "Training".
    const int training = r.AddCategory(QStringLiteral("Training"), QStringLiteral("T"));
    for (const PanelContent &content : kTrainingPanels)
        content.fill(r, NewPanel(r, training, QString::fromLatin1(content.name), content.justified,
                                 QString::fromLatin1(content.keyTip)),
                     dress);

    // Tab row, right: the Style menu, Help and About.
    QToolButton *style = r.AddTabMenu(QStringLiteral("Style"), QStringLiteral("S"));
    for (int id : looks::StyleMenuIds())
        r.AddTabMenuItem(style, id, looks::Text(id));
    dress(r.AddTabButton(ID_HELP, QStringLiteral("Help"), QString()));
    dress(r.AddTabButton(ID_APP_ABOUT, QStringLiteral("About"), QStringLiteral("A")));
}
}  // namespace ribbondefinition
