#include "pages/ScriptsBar.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Codepage932.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace orrelin {

using namespace win::literals;

T_ScriptsBar::T_ScriptsBar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("scriptsBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    auto* text = new QLabel(win::SjisToQString("このノートは信頼されていないため、ページのスクリプトは実行されません。"_sj), this);
    text->setForegroundRole(QPalette::ToolTipText);
    text->setWordWrap(true);
    layout->addWidget(text, 1);
    allow_ = new QPushButton(win::SjisToQString("このノートのスクリプトを許可(&S)"_sj), this);
    layout->addWidget(allow_);
    connect(allow_, &QPushButton::clicked, this, vcl::GuardedSlot([this] {
                if (OnAllow)
                    OnAllow();
            }));
}

} // namespace orrelin
