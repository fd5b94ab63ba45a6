/*
 * Builds a panel of two independent lines, a warning with its allow button and a free notice, and
 * shows or hides each on its own. The bar does not hide itself: its owner asks HasContent after a
 * change. A press of the button only calls OnAllow, and the warning stays until
 * SetScriptsOff(false).
 */
#include "pages/ScriptsBar.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orrelin {

using namespace win::literals;

T_ScriptsBar::T_ScriptsBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("scriptsBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* lines = new QVBoxLayout(this);
    lines->setContentsMargins(6, 2, 6, 2);
    lines->setSpacing(2);

    scriptsLine_ = new QWidget(this);
    auto* layout = new QHBoxLayout(scriptsLine_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(win::SjisToQString("このノートは信頼されていないため、ページのスクリプトは実行されません。"_sj), scriptsLine_);
    text->setForegroundRole(QPalette::ToolTipText);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    // Its access key is one no menu of the main window takes (Alt+S opens 検索).
    allow_ = new QPushButton(win::SjisToQString("このノートのスクリプトを許可(&A)"_sj), scriptsLine_);
    layout->addWidget(allow_);
    // OnAllow is looked up at each click, so it may be set after construction or left empty.
    connect(allow_, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
                if (OnAllow)
                    OnAllow();
            }));
    lines->addWidget(scriptsLine_);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("scriptsBarNotice"));
    notice_->setForegroundRole(QPalette::ToolTipText);
    notice_->setWordWrap(true);
    notice_->hide();
    lines->addWidget(notice_);
}

void T_ScriptsBar::SetScriptsOff(bool off)
{
    scriptsOff_ = off;
    scriptsLine_->setVisible(off);
}

void T_ScriptsBar::SetNotice(const QString& text)
{
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

QString T_ScriptsBar::Notice() const
{
    return notice_->text();
}

bool T_ScriptsBar::HasContent() const
{
    // The flag and the text are asked instead of the lines' visibility, because Qt reports a child
    // as not visible while its parent is hidden.
    return scriptsOff_ || !notice_->text().isEmpty();
}

} // namespace orrelin
