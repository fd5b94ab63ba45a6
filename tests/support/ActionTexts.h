#pragma once
// What the action, menu and tool-bar tests read off the Qt widgets that show them.

#include "platform/vcl/ui/Menus.h"

#include <QAction>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>

namespace testsupport {

inline QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// The texts of the widget's actions in order, "-" for a separator.
inline QStringList Texts(const QWidget& widget)
{
    QStringList texts;
    for (const QAction* a : widget.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

inline std::unique_ptr<vcl::TMenuItem> Item(const std::string& caption)
{
    return std::make_unique<vcl::TMenuItem>(caption);
}

} // namespace testsupport
