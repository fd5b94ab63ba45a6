/*
 * Builds and runs a modal box whose labels are filled from an R_VersionInfo. ShowAboutBox makes
 * the dialog on its stack and keeps its address in shownAbout while the modal loop runs, which is
 * also what AboutBoxShowing tests. A left click on the address label passes through eventFilter to
 * lblUrlClick, which hands the address on and ends the loop with mrOk, the same result as the OK
 * button.
 */
#include "dialogs/About.h"

#include "platform/vcl/ui/Label.h"
#include "platform/vcl/ui/WindowTitle.h"
#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace orrelin {

using namespace win::literals;

namespace {

// Borrowed, not owned: it points at the local dialog of ShowAboutBox and must be null again before
// that dialog is destroyed.
TfrmAbout* shownAbout = nullptr;

const QWidget* VisibleOrNull(const QWidget* window) { return window && window->isVisible() ? window : nullptr; }

} // namespace

TfrmAbout::TfrmAbout(const R_VersionInfo& info, QWidget* mainWindow)
    : T_ModalForm(nullptr, "バージョン情報"_sj, VisibleOrNull(mainWindow))
{
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* icon = new vcl::TLabel(panel);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    lblTitle = new vcl::TLabel(win::SjisToQString(info.ProductName), panel);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblVersion = new vcl::TLabel(win::SjisToQString("Version " + info.ProductVersion), panel);
    lblCopyright = new vcl::TLabel(win::SjisToQString(info.LegalCopyright), panel);
    lblUrl = new vcl::TLabel(win::SjisToQString(info.Url), panel);
    lblUrl->setStyleSheet(QStringLiteral("color: navy; text-decoration: underline;"));
    lblUrl->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the dialog watches the label's events itself.
    lblUrl->installEventFilter(this);
    // No address, no empty line to click.
    lblUrl->setVisible(!info.Url.empty());

    auto* head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->addWidget(lblTitle);
    names->addWidget(lblVersion);
    head->addLayout(names, 1);
    auto* inner = new QVBoxLayout(panel);
    inner->addLayout(head);
    inner->addWidget(lblCopyright);
    inner->addWidget(lblUrl);

    btnOk = MakeButton("OK", vcl::mrOk);
    btnOk->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The design's client area at least; and as wide as the title bar needs to show the caption
    // whole.
    const double scale = logicalDpiX() / 96.0;
    // The title bar spans the whole dialog but the panel lies inside the layout's margins, so
    // these come off the title bar's width. At 144 dpi the scale is 1.5, and the panel gets at
    // least 381 by 139 pixels (139.5 cut down).
    const QMargins margins = layout->contentsMargins();
    panel->setMinimumSize(
        std::max(static_cast<int>(254 * scale), vcl::TitleBarWidth(*this) - margins.left() - margins.right()),
        static_cast<int>(93 * scale));
    FixSize();
}

bool TfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, since only a mouse event may be read as a QMouseEvent.
    // Returning true keeps the release from the label.
    if (watched == lblUrl && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        lblUrlClick();
        return true;
    }
    return T_ModalForm::eventFilter(watched, event);
}

void TfrmAbout::lblUrlClick()
{
    // The address is read back from the label; the callback gets it in code page 932, the desktop
    // the label's own Unicode text.
    const std::string url = win::QStringToSjis(lblUrl->text());
    if (!url.empty()) {
        if (OnOpenUrl)
            OnOpenUrl(url);
        else
            QDesktopServices::openUrl(QUrl(lblUrl->text()));
        QApplication::processEvents();
    }
    done(vcl::mrOk);
}

void ShowAboutBox(const R_VersionInfo& info, QWidget* mainWindow, std::function<void(const std::string& url)> openUrl)
{
    // The modal loop goes on handling events, so a second call can arrive while the first still
    // runs; it returns at once and its openUrl is dropped.
    if (shownAbout)
        return;
    TfrmAbout dialog(info, mainWindow);
    dialog.OnOpenUrl = std::move(openUrl);
    shownAbout = &dialog;
    // Unwinding destroys the dialog, so the pointer is cleared first. Left set, it would dangle
    // and each later call would return without showing anything.
    try {
        vcl::RunModal(dialog);
    } catch (...) {
        shownAbout = nullptr;
        throw;
    }
    shownAbout = nullptr;
}

bool AboutBoxShowing() { return shownAbout != nullptr; }

} // namespace orrelin
