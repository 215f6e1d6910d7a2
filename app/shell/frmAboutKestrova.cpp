// frmAboutKestrova: the about box with its text and the product page button.
#include "frmAboutKestrova.h"

#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "richtext/richtext.h"
#include "rt/app.h"
#include "rt/controls.h"
#include "rt/errors.h"
#include "rt/fonts.h"
#include "rt/forms.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextCursor>
#include <QTextEdit>

// Builds and runs a small modal box that shows the program's title, version and rich text, with
// one button that closes it and one that opens a web page. The constructor only creates, places
// and connects the controls; Form_Load fills in the icon, title, version and text, so until it has
// run the box has no content of its own. A click on the page button reads a launch command from
// the registry and the address from an ini file, joins the two in StartCommand and hands them to
// Start, the one place where a process is launched.
std::function<bool(const QString&, const QStringList&)> frmAboutKestrova::Start =
    [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); };

namespace {
QLabel* Centred(QWidget* parent, const char* name, const QString& text, const QRect& geometry, const QFont& font)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
}  // namespace

frmAboutKestrova::frmAboutKestrova(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAboutKestrova"));
    // 4515 x 7065 twips outside; the client area a little smaller.
    setFixedSize(rt::TwipsSize(4425, 6615));
    QPalette grey = palette();
    grey.setColor(QPalette::Window, rt::VbColor(0x00E0E0E0));
    setPalette(grey);
    setAutoFillBackground(true);
    setFont(rt::MakeFont(QStringLiteral("Arial"), 9.75));

    lblHeader = Centred(this, "lblHeader", QString(), rt::TwipsRect(45, 120, 4335, 405),
                        rt::MakeFont(QStringLiteral("Arial Black"), 12, true));
    lblVersion = Centred(this, "lblVersion", QString(), rt::TwipsRect(45, 570, 4335, 300),
                         rt::MakeFont(QStringLiteral("Arial Black"), 9, true));
    rtbox = new QTextEdit(this);
    rtbox->setObjectName(QStringLiteral("rtbox"));
    rtbox->setGeometry(rt::TwipsRect(45, 960, 4335, 3165));
    rtbox->setReadOnly(true);
    rtbox->setFocusPolicy(Qt::ClickFocus);  // Tab goes between the two buttons only
    lblVisit = Centred(this, "lblVisit", QStringLiteral("Click here to visit our web site at"),
                       rt::TwipsRect(45, 4320, 4335, 285), rt::MakeFont(QStringLiteral("Arial"), 8.25));
    cmdDunmarrow = new QPushButton(QStringLiteral("Dunmarrow"), this);
    cmdDunmarrow->setObjectName(QStringLiteral("cmdDunmarrow"));
    // Centres the button: its middle is at 1252 + 1920 / 2 = 2212, half of the client width of
    // 4425.
    cmdDunmarrow->setGeometry(rt::TwipsRect(1252, 4680, 1920, 495));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(rt::TwipsRect(3000, 5880, 1260, 495));
    for (QPushButton* button : {cmdDunmarrow, cmdOK}) {
        button->setFont(rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true));
        // QDialog would otherwise pick a default button, and Enter would click it even while the
        // text box has the focus.
        button->setAutoDefault(false);
        rt::PressOnEnter(button);
    }
    // OK comes first although it was created last; without this, Tab would follow the order of
    // creation.
    setTabOrder(cmdOK, cmdDunmarrow);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdDunmarrow, &QPushButton::clicked, this, [this] { cmdDunmarrow_Click(); });
    // The available area leaves out the taskbar. On one 1920 wide, a box 300 wide goes to 959 -
    // 149 = 810.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmAboutKestrova::Form_Load()
{
    // No step here is guarded: a missing icon file ends the load at once, with title, labels and
    // text still unset.
    setWindowIcon(pictures::LoadIcon(QStringLiteral("\\images\\dunmarrow.ico")));
    setWindowTitle(rt::AppTitle());
    lblHeader->setText(rt::AppTitle());
    lblVersion->setText(QStringLiteral("%1.%2.1").arg(rt::AppMajor()).arg(rt::AppMinor()));
    richtext::LoadRtfFile(rt::AppPath() + QStringLiteral("/text/About.rtf"), rtbox->document());
    // The text opens at its top.
    rtbox->moveCursor(QTextCursor::Start);
    rtbox->verticalScrollBar()->setValue(0);
    cmdOK->setFocus();
}

void frmAboutKestrova::cmdOK_Click()
{
    rt::ResumeNext([this] { accept(); });
}

QString frmAboutKestrova::ProductPage()
{
    const QString file = rt::ResolvePath(QStringLiteral("\\Kestrova.ini"));
    // Read afresh on every click. A missing file or key gives an empty string; an address
    // containing a comma needs quotes in the file, as QSettings takes an unquoted one for a list.
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("Web/ProductPage")).toString();
}

bool frmAboutKestrova::StartCommand(const QString& commandLine, const QString& address)
{
    // Quotes keep a path with spaces whole: "C:\My Apps\b.exe" -n gives that program and the
    // argument -n, and the address follows as the last argument.
    QStringList arguments = QProcess::splitCommand(commandLine);
    // takeFirst must not be called on an empty list, which is what a blank command line gives.
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    arguments << address;
    return Start(program, arguments);
}

void frmAboutKestrova::cmdDunmarrow_Click()
{
    // Declared outside the steps because the first fills it and the second uses it; if the read
    // fails it stays empty, and StartCommand then starts nothing.
    QString command;
    rt::ResumeNext({[&] {
                        command = ReadRegString(QStringLiteral("htmlfile\\shell\\open\\command"), QString(), true,
                                                false, false, false, false, false, false, false);
                    },
                    [&] { StartCommand(command, ProductPage()); }});
}
