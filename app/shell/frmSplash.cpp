// frmSplash: the splash screen and its progress bar.
#include "frmSplash.h"

#include "forms/modGlobal.h"
#include "pictures/pictures.h"
#include "rt/app.h"
#include "rt/errors.h"
#include "rt/events.h"
#include "rt/fonts.h"
#include "rt/forms.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {
// The label belongs to `parent`, and `geometry` is relative to it: labels made on Frame1 are
// placed from the frame's corner, and Label1 from the window's.
QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font, const QColor& colour,
                  Qt::Alignment alignment, const QString& caption = {})
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(alignment);
    return label;
}
}  // namespace

// Only builds the window, hidden and centred; the texts that vary and the picture are filled in by
// ShowStarting or Form_Load. As a frameless tool window it has no title bar and stays above the
// others.
frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setFixedSize(rt::TwipsSize(7290, 4095));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFont(rt::MakeFont(QStringLiteral("Verdana"), 9.75));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(rt::TwipsRect(105, 60, 7080, 3630));
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);

    lblOwnerName = MakeLabel(Frame1, "lblOwnerName", rt::TwipsRect(120, 180, 6840, 285),
                             rt::MakeFont(QStringLiteral("Arial Black"), 9.75, true), Qt::black, Qt::AlignCenter);
    imgBox = new QLabel(Frame1);
    imgBox->setObjectName(QStringLiteral("imgBox"));
    imgBox->setGeometry(rt::TwipsRect(240, 600, 1980, 2850));
    // Stretches the picture to the label's size if the pixmap comes back with different
    // dimensions.
    imgBox->setScaledContents(true);
    lblProductName = MakeLabel(Frame1, "lblProductName", rt::TwipsRect(2460, 1200, 4425, 900),
                               rt::MakeFont(QStringLiteral("Comic Sans MS"), 27.75, true), rt::VbColor(0x00000080),
                               Qt::AlignCenter);
    // The caption "Version" is replaced by the number once Form_Load or ShowStarting runs.
    lblVersion = MakeLabel(Frame1, "lblVersion", rt::TwipsRect(4800, 2160, 2085, 285),
                           rt::MakeFont(QStringLiteral("Arial"), 9.75, true), Qt::black,
                           Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Version"));

    Label1 = MakeLabel(this, "Label1", rt::TwipsRect(120, 3765, 1200, 255),
                       rt::MakeFont(QStringLiteral("MS Sans Serif"), 8.25, true), rt::VbColor(0x00C00000),
                       Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Initializing..."));
    proBar = new QProgressBar(this);
    proBar->setObjectName(QStringLiteral("proBar"));
    proBar->setGeometry(rt::TwipsRect(1230, 3765, 5955, 255));
    proBar->setTextVisible(false);
    // Stays hidden through ShowStarting; Form_Load reveals it just before the progress run.
    proBar->setVisible(false);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Fills in the texts and picture before show(), so the window does not appear half empty, and
// returns only when ShowProgress has run the bar to its end. With major 2 and minor 5 the version
// reads "2.5.1". The owner name is read from strOwnerName here, so that must be set beforehand.
void frmSplash::Form_Load()
{
    rt::ResumeNext(
        {[] { rt::SetScreenPointer(rt::Pointer::Hourglass); },
         [this] { lblVersion->setText(QStringLiteral("%1.%2.1").arg(rt::AppMajor()).arg(rt::AppMinor())); },
         [this] { lblOwnerName->setText(strOwnerName); }, [this] { lblProductName->setText(rt::AppTitle()); },
         [this] { imgBox->setPixmap(pictures::LoadPicture(QStringLiteral("\\images\\tmp-01.wmf"), imgBox->size())); },
         [this] { proBar->setVisible(true); }, [this] { show(); }, [this] { ShowProgress(); },
         [] { rt::SetScreenPointer(rt::Pointer::Default); }});
}

// An early showing, without owner name or progress bar. DoEvents comes last so that the window is
// painted before the caller goes on with its work. Both hourglass pointers are left on; Form_Load
// later resets the form's through ShowProgress and then the screen's.
void frmSplash::ShowStarting()
{
    rt::ResumeNext(
        {[] { rt::SetScreenPointer(rt::Pointer::Hourglass); },
         [this] { rt::SetFormPointer(this, rt::Pointer::Hourglass); },
         [this] { lblVersion->setText(QStringLiteral("%1.%2.1").arg(rt::AppMajor()).arg(rt::AppMinor())); },
         [this] { lblProductName->setText(rt::AppTitle()); },
         [this] { imgBox->setPixmap(pictures::LoadPicture(QStringLiteral("\\images\\tmp-01.wmf"), imgBox->size())); },
         [this] { show(); }, [] { rt::DoEvents(); }});
}

void frmSplash::ShowProgress()
{
    rt::ResumeNext([this] { proBar->setRange(0, 16); });
    // Runs through nine values, 0, 2, 4 and so on to 16, which is the top of the range, so the bar
    // ends full.
    for (int value = 0; value <= 16; value += 2) {
        rt::ResumeNext([this, value] { proBar->setValue(value); });
        // The callback is optional, and calling an empty one would throw. When set, it is called
        // for each of the nine values, after the bar has moved.
        if (onProgress)
            onProgress(value);
        // Waits between steps only: eight times, and not after the bar is full.
        if (value < 16)
            WaitSeconds(0);
    }
    rt::ResumeNext([this] { rt::SetFormPointer(this, rt::Pointer::Default); });
}
