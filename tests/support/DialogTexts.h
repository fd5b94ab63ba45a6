#pragma once
// Checks over every text a dialog shows: which labels would read their text as markup, which
// labels show an access key that leads nowhere, and which access keys (the letter after '&') are given twice among the controls that can be seen at the
// same time. Controls on different pages of a tab or stacked widget never show together, so
// their keys do not meet.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// The access key of a caption, upper case; 0 when it has none ("&&" is a literal '&').
inline QChar AccessKey(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toUpper();
    }
    return {};
}

// The pages a control sits on: for every stacked widget above it, that widget and the index of
// the page that holds the control.
inline std::vector<std::pair<const QStackedWidget*, int>> PagesOf(const QWidget* widget, const QWidget* top)
{
    std::vector<std::pair<const QStackedWidget*, int>> pages;
    for (const QWidget* child = widget; child && child != top; child = child->parentWidget()) {
        if (const auto* stack = qobject_cast<const QStackedWidget*>(child->parentWidget()))
            pages.emplace_back(stack, stack->indexOf(const_cast<QWidget*>(child)));
    }
    return pages;
}

// Two controls show together unless some stacked widget holds them on different pages.
inline bool ShowTogether(const std::vector<std::pair<const QStackedWidget*, int>>& a,
                         const std::vector<std::pair<const QStackedWidget*, int>>& b)
{
    for (const auto& [stack, page] : a)
        for (const auto& [otherStack, otherPage] : b)
            if (stack == otherStack && page != otherPage)
                return false;
    return true;
}

// Whether the control shows with the dialog on some page: hidden neither by itself nor by a
// parent, except for the pages a stacked widget hides while another page is shown.
inline bool ShownOnItsPage(const QWidget* widget, const QWidget* top)
{
    for (const QWidget* w = widget; w && w != top; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return false;
    return true;
}

// The captions that carry an access key, with the control that shows them.
inline std::vector<std::pair<QString, const QWidget*>> KeyedCaptions(const QWidget& dialog)
{
    std::vector<std::pair<QString, const QWidget*>> captions;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        if (!ShownOnItsPage(widget, &dialog))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            captions.emplace_back(label->text(), widget);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            captions.emplace_back(button->text(), widget);
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            captions.emplace_back(group->title(), widget);
        else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                captions.emplace_back(tabs->tabText(i), widget);
    }
    return captions;
}

// Every pair of captions that give the same access key and can be seen together, as
// "caption / caption" lines.
inline std::vector<std::string> DuplicateAccessKeys(const QWidget& dialog)
{
    std::vector<std::string> duplicates;
    const auto captions = KeyedCaptions(dialog);
    for (size_t i = 0; i < captions.size(); ++i) {
        const QChar key = AccessKey(captions[i].first);
        if (key.isNull())
            continue;
        for (size_t j = i + 1; j < captions.size(); ++j) {
            if (AccessKey(captions[j].first) != key)
                continue;
            if (ShowTogether(PagesOf(captions[i].second, &dialog), PagesOf(captions[j].second, &dialog)))
                duplicates.push_back((captions[i].first + " / " + captions[j].first).toStdString());
        }
    }
    return duplicates;
}

// The texts of the labels that are not shown as plain text.
inline std::vector<std::string> MarkupLabels(const QWidget& dialog)
{
    std::vector<std::string> labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->textFormat() != Qt::PlainText)
            labels.push_back(label->text().toStdString());
    return labels;
}

// The texts of the labels that give an access key without a control to take it: a label shows
// its '&' as such and the key does nothing unless the label has a buddy.
inline std::vector<std::string> KeyedLabelsWithoutBuddy(const QWidget& dialog)
{
    std::vector<std::string> labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (!AccessKey(label->text()).isNull() && !label->buddy())
            labels.push_back(label->text().toStdString());
    return labels;
}

// The captions that show a key in brackets, as "(I)" (a capital letter), without making it their
// access key: the key is read but does nothing (Alt with it types the letter into the focused
// field instead).
inline std::vector<std::string> KeysShownWithoutAccessKey(const QWidget& dialog)
{
    std::vector<std::string> captions;
    for (const auto& [text, widget] : KeyedCaptions(dialog)) {
        if (!AccessKey(text).isNull())
            continue;
        for (qsizetype i = 0; i + 2 < text.size(); ++i) {
            const QChar key = text[i + 1];
            if (text[i] == u'(' && text[i + 2] == u')' && key >= u'A' && key <= u'Z') {
                captions.push_back(text.toStdString());
                break;
            }
        }
    }
    return captions;
}

// The captions whose access key is no letter or digit, as "(&)" gives: the brackets show empty
// and the key is one no user would think of.
inline std::vector<std::string> AccessKeysOfNoLetter(const QWidget& dialog)
{
    std::vector<std::string> captions;
    for (const auto& [text, widget] : KeyedCaptions(dialog)) {
        const QChar key = AccessKey(text);
        if (!key.isNull() && !key.isLetterOrNumber())
            captions.push_back(text.toStdString());
    }
    return captions;
}

// The object names (or class names) of the list boxes, text fields and combo boxes that no label
// names and no titled group holds: a reader of the screen, and the user, cannot tell what
// they are for.
inline std::vector<std::string> UnlabelledFields(const QWidget& dialog)
{
    std::vector<const QWidget*> named;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy())
            named.push_back(label->buddy());
    std::vector<std::string> fields;
    for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
        const bool field = widget->inherits("QAbstractItemView") || widget->inherits("QLineEdit")
                           || widget->inherits("QComboBox");
        if (!field || !ShownOnItsPage(widget, &dialog) || std::find(named.begin(), named.end(), widget) != named.end())
            continue;
        bool inner = false;  // a part of another field (a combo box's edit, say) or of a titled group
        for (const QWidget* w = widget->parentWidget(); w && w != &dialog && !inner; w = w->parentWidget()) {
            const auto* group = qobject_cast<const QGroupBox*>(w);
            inner = (group && !group->title().isEmpty()) || w->inherits("QComboBox") || w->inherits("QAbstractItemView")
                    || std::find(named.begin(), named.end(), w) != named.end();
        }
        if (!inner)
            fields.push_back(widget->objectName().isEmpty() ? widget->metaObject()->className()
                                                            : widget->objectName().toStdString());
    }
    return fields;
}

// The captions whose corner brackets 「 」 do not pair up.
inline std::vector<std::string> UnpairedCornerBrackets(const QWidget& dialog)
{
    std::vector<std::string> captions;
    for (const auto& [text, widget] : KeyedCaptions(dialog)) {
        int depth = 0;
        for (const QChar c : text) {
            if (c == u'「')
                ++depth;
            else if (c == u'」' && --depth < 0)
                break;
        }
        if (depth != 0)
            captions.push_back(text.toStdString());
    }
    return captions;
}

} // namespace testsupport
