#include "shell/RibbonDefinition.h"

#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonButton.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "shell/ribbon/RibbonMenuItem.h"
#include "shell/ribbon/RibbonPanel.h"
#include "styles/LookCatalogue.h"
#include "training/CommandIds.h"

#include <QToolButton>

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
    case ID_CH_ALIGNEDSCORING:
        return QStringLiteral("Compare Text lines your copy up with what was sent, so a dropped or extra character "
                              "counts once and the rest is not shifted\nAligned Scoring");
    default: return QString();
    }
}

template <class T>
T *Tipped(T *element, const QString &webHost)
{
    const ToolTipText tip = ToolTipFor(element->Id(), webHost);
    if (!tip.title.isEmpty() || !tip.description.isEmpty())
        element->SetToolTip(tip.title, tip.description);
    return element;
}
}  // namespace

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

    // Application button: the "File" menu.
    for (auto [id, text] : {std::pair{ID_FILE_LIVEUPDATE, "Live Update"}, std::pair{ID_FILE_WEBLOCATION, "Web Location"},
                            std::pair{ID_FILE_ERRORREPORT, "Send Error Report"},
                            std::pair{ID_FILE_TECHNICALSUPPORT, "Technical Support"}})
        Tipped(r.AddApplicationMenuItem(id, QString::fromLatin1(text)), webHost);
    r.AddRecentDocuments(QStringLiteral("Recent Documents"), 300);
    Tipped(r.AddApplicationExit(ID_APP_EXIT, QStringLiteral("E&xit")), webHost);

    // Quick access toolbar.
    r.AddQuickAccessButton(ID_FILE_NEW, QStringLiteral("New"));
    r.AddQuickAccessButton(ID_FILE_OPEN, QStringLiteral("Open"));
    r.AddQuickAccessButton(ID_FILE_SAVE, QStringLiteral("Save"));
    r.AddQuickAccessButton(ID_FILE_PRINT_DIRECT, QStringLiteral("Quick Print"));

    // Category "Home".
    const int home = r.AddCategory(QStringLiteral("Home"), QStringLiteral("H"));

    RibbonPanel *actions = r.AddPanel(home, QStringLiteral("Actions"), false);
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_ACTIONS_STARTCW, QStringLiteral("Start Lesson"), true), webHost), true);
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_BT_SEND_CALLS, QStringLiteral("Send Calls"), true), webHost), true);
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_ACTIONS_SENDTEXTFILE, QStringLiteral("Send Text File"), false), webHost));
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_ACTIONS_SENDWORDS, QStringLiteral("Send Words"), false), webHost));
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_ACTIONS_SENDQSO, QStringLiteral("Send QSO"), false), webHost));
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_TYPEHEAR, QStringLiteral("Type and Hear"), true), webHost), true);
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_BT_SEND_PRACTICE, QStringLiteral("Send Practice"), true), webHost), true);
    r.AddToPanel(actions, Tipped(new RibbonComboBox(ID_CB_SENDTEXT, QStringLiteral("Text to Send"), 140, false), webHost));
    actions->AddSeparator();
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_ACTIONS_STOPCW, QStringLiteral("Stop Sending"), true), webHost), true);
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_ACTIONS_COMPARETEXT, QStringLiteral("Compare Text"), true), webHost), true);
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_BT_CLS, QStringLiteral("Clear Screen"), false), webHost));
    r.AddToPanel(actions, Tipped(new RibbonButton(ID_BT_SHOWMORSETABLE, QStringLiteral("Show Morse Table"), false), webHost));
    r.AddToPanel(actions, Tipped(new RibbonCheckBox(ID_CH_SAVE2FILE, QStringLiteral("Save to .wav file")), webHost));

    RibbonPanel *cw = r.AddPanel(home, QStringLiteral("CW"), true);
    auto *speed = new RibbonComboBox(ID_CB_SPEED, QStringLiteral("Speed (WPM)"), 50, false);
    for (int wpm = 15; wpm <= 90; wpm += 5)
        speed->AddItem(QString::number(wpm));
    r.AddToPanel(cw, Tipped(speed, webHost));
    r.AddToPanel(cw, Tipped(new RibbonComboBox(ID_CB_EFFECTIVESPEED, QStringLiteral("Effective Speed"), 50, false), webHost));
    r.AddToPanel(cw, Tipped(new RibbonEditBox(ID_SP_TONEFRQ, QStringLiteral("Tone Frequency"), 60, 600, 1200, 800), webHost));
    cw->StartColumn();
    r.AddToPanel(cw, Tipped(new RibbonComboBox(ID_CB_SCOUT, QStringLiteral("Device"), 108, false), webHost));
    auto *trx = new RibbonComboBox(ID_CB_CW, QStringLiteral("Tranceiver"), 108, false);
    trx->AddItem(QStringLiteral("RTS"));
    trx->AddItem(QStringLiteral("DTR"));
    r.AddToPanel(cw, Tipped(trx, webHost));
    r.AddToPanel(cw, Tipped(new RibbonComboBox(ID_CB_KEY, QStringLiteral("Key"), 108, true), webHost));

    RibbonPanel *lesson = r.AddPanel(home, QStringLiteral("Lesson"), true);
    r.AddToPanel(lesson, Tipped(new RibbonComboBox(ID_CB_LESSONS, QStringLiteral("Lesson No"), 108, false), webHost));
    auto *charMode = new RibbonComboBox(ID_CB_CHARMODE, QStringLiteral("Char Mode"), 108, false);
    charMode->AddItem(QStringLiteral("KOCH"));
    charMode->AddItem(QStringLiteral("MFJ"));
    r.AddToPanel(lesson, Tipped(charMode, webHost));
    r.AddToPanel(lesson, Tipped(new RibbonEditBox(ID_LESSONLENGTH_TIME, QStringLiteral("Lesson Length(min)"), 70, 1, 30, 5), webHost));
    r.AddToPanel(lesson, Tipped(new RibbonButton(ID_BT_LESSON_DETAILS, QStringLiteral("Lesson Details"), true), webHost), true);
    r.AddToPanel(lesson, Tipped(new RibbonCheckBox(ID_CH_WAITBEFORENEXT, QStringLiteral("Wait Before Next")), webHost));
    r.AddToPanel(lesson, Tipped(new RibbonCheckBox(ID_CH_PRESHOW, QStringLiteral("Show After")), webHost));
    r.AddToPanel(lesson, Tipped(new RibbonCheckBox(ID_CH_BEEPONERROR, QStringLiteral("Beep On Error")), webHost));

    RibbonPanel *conditions = r.AddPanel(home, QStringLiteral("Conditions"), true);
    r.AddToPanel(conditions, new RibbonCheckBox(ID_CH_BANDCONDITIONS, QStringLiteral("Band Conditions")));
    r.AddToPanel(conditions, new RibbonEditBox(ID_SP_SNR, QStringLiteral("SNR (dB)"), 50, -20, 60, 10));
    r.AddToPanel(conditions, new RibbonEditBox(ID_SP_QSB, QStringLiteral("QSB (dB)"), 50, 0, 60, 0));
    r.AddToPanel(conditions, new RibbonCheckBox(ID_CH_QRM, QStringLiteral("QRM")));
    r.AddToPanel(conditions, new RibbonEditBox(ID_SP_QRN, QStringLiteral("QRN (/min)"), 50, 0, 600, 0));
    r.AddToPanel(conditions, new RibbonEditBox(ID_SP_JITTER, QStringLiteral("Jitter (%)"), 50, 0, 50, 0));

    RibbonPanel *view = r.AddPanel(home, QStringLiteral("View"), false);
    r.AddToPanel(view, Tipped(new RibbonButton(ID_BT_FONT_INCREASE, QStringLiteral("Increase Fonts"), false), webHost));
    r.AddToPanel(view, Tipped(new RibbonButton(ID_BT_DECREASE_FONTS, QStringLiteral("Decrease Fonts"), false), webHost));

    RibbonPanel *progress = r.AddPanel(home, QStringLiteral("Progress"), false);
    r.AddToPanel(progress, Tipped(new RibbonButton(ID_BT_PROGRESS, QStringLiteral("Progress"), true), webHost), true);
    r.AddToPanel(progress, Tipped(new RibbonCheckBox(ID_CH_FAVOURWEAK, QStringLiteral("Favour Weak Characters")), webHost));

    // Category "Training", panel "Listening": Make Listening File.
    {
        const int training = r.AddCategory(QStringLiteral("Training"), QStringLiteral("T"));
        RibbonPanel *listening = r.AddPanel(training, QStringLiteral("Listening"), false);
        r.AddToPanel(listening, new RibbonButton(ID_BT_LISTENING_FILE, QStringLiteral("Make Listening File…"), true),
                     true);
    }

    // Tab row, right: the Style menu, Help and About.
    QToolButton *style = r.AddTabMenu(QStringLiteral("Style"), QStringLiteral("S"));
    for (int id : looks::StyleMenuIds())
        r.AddTabMenuItem(style, id, looks::Text(id));
    Tipped(r.AddTabButton(ID_HELP, QStringLiteral("Help"), QString()), webHost);
    Tipped(r.AddTabButton(ID_APP_ABOUT, QStringLiteral("About"), QStringLiteral("A")), webHost);

    // Category "Training", panel "Scoring": Aligned Scoring.
    {
        const int training = r.AddCategory(QStringLiteral("Training"), QStringLiteral("T"));
        RibbonPanel *scoring = r.AddPanel(training, QStringLiteral("Scoring"), false);
        r.AddToPanel(scoring, Tipped(new RibbonCheckBox(ID_CH_ALIGNEDSCORING, QStringLiteral("Aligned Scoring")), webHost));
    }
}
}  // namespace ribbondefinition
