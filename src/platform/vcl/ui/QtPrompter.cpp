#include "platform/vcl/ui/QtPrompter.h"

#include "platform/win/Codepage932.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <map>

namespace vcl {

using namespace win::literals;

namespace {

QString Q(const std::string& sjis) { return win::SjisToQString(sjis); }

// The button texts of the system message box.
std::string SystemButtonText(int result)
{
    switch (result) {
    case win::IDOK: return "OK";
    case win::IDCANCEL: return "キャンセル"_sj;
    case win::IDABORT: return "中止(&A)"_sj;
    case win::IDRETRY: return "再試行(&R)"_sj;
    case win::IDIGNORE: return "無視(&I)"_sj;
    case win::IDYES: return "はい(&Y)"_sj;
    case win::IDNO: return "いいえ(&N)"_sj;
    case win::IDTRYAGAIN: return "再実行(&T)"_sj;
    case win::IDCONTINUE: return "続行(&C)"_sj;
    default: return {};
    }
}

// The button texts of the class library's message dialog.
std::string DialogButtonText(int result)
{
    switch (result) {
    case mrOk: return "OK";
    case mrCancel: return "キャンセル"_sj;
    case mrAbort: return "中止(&A)"_sj;
    case mrRetry: return "再試行(&R)"_sj;
    case mrIgnore: return "無視(&I)"_sj;
    case mrYes: return "はい(&Y)"_sj;
    case mrNo: return "いいえ(&N)"_sj;
    case mrAll: return "すべて(&A)"_sj;
    case mrNoToAll: return "すべていいえ(&O)"_sj;
    case mrYesToAll: return "すべてはい(&A)"_sj;
    default: return {};
    }
}

QMessageBox::Icon SystemIcon(unsigned flags)
{
    switch (flags & win::MB_ICONMASK) {
    case win::MB_ICONERROR: return QMessageBox::Critical;
    case win::MB_ICONQUESTION: return QMessageBox::Question;
    case win::MB_ICONWARNING: return QMessageBox::Warning;
    case win::MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

QString ProgramName()
{
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

// Shows a box over the active window with the buttons in the order given (no reordering by the
// desktop's conventions) and answers the result of the button pressed.
int Ask(const QString& caption, const QString& text, QMessageBox::Icon icon, const TMessageButtons& buttons,
        std::string (*buttonText)(int))
{
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    std::map<QAbstractButton*, int> resultOf;
    for (int result : buttons.Results) {
        // One role for all keeps the order; default and escape are set by hand.
        QPushButton* button = box.addButton(Q(buttonText(result)), QMessageBox::ActionRole);
        resultOf[button] = result;
        if (result == buttons.Default)
            box.setDefaultButton(button);
        if (result == buttons.Escape)
            box.setEscapeButton(button);
    }
    box.exec();
    const auto found = resultOf.find(box.clickedButton());
    return found != resultOf.end() ? found->second : buttons.Escape;
}

void CentreOverActiveWindow(QWidget& dialog)
{
    const QWidget* over = QApplication::activeWindow();
    dialog.adjustSize();
    QRect area = over ? over->frameGeometry() : QRect();
    const QScreen* screen = over ? over->screen() : QApplication::primaryScreen();
    const QRect screenArea = screen ? screen->availableGeometry() : QRect();
    if (area.isEmpty())
        area = screenArea;
    QRect placed(QPoint(), dialog.frameGeometry().size());
    placed.moveCenter(area.center());
    if (!screenArea.isEmpty()) {
        placed.moveRight(std::min(placed.right(), screenArea.right()));
        placed.moveBottom(std::min(placed.bottom(), screenArea.bottom()));
        placed.moveLeft(std::max(placed.left(), screenArea.left()));
        placed.moveTop(std::max(placed.top(), screenArea.top()));
    }
    dialog.move(placed.topLeft());
}

} // namespace

int TQtPrompter::MessageBox(const std::string& text, const std::string& caption, unsigned flags)
{
    return Ask(caption.empty() ? ProgramName() : Q(caption), Q(text), SystemIcon(flags), ButtonsOf(flags),
               SystemButtonText);
}

int TQtPrompter::MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    struct Kind {
        const char* caption;  // UTF-8; null: the program's name
        QMessageBox::Icon icon;
    };
    static constexpr Kind kKinds[] = {
        {"警告", QMessageBox::Warning},
        {"エラー", QMessageBox::Critical},
        {"情報", QMessageBox::Information},
        {"確認", QMessageBox::Question},
        {nullptr, QMessageBox::NoIcon},
    };
    const int index = static_cast<int>(type);
    const Kind& kind = kKinds[index >= 0 && index <= static_cast<int>(mtCustom) ? index : static_cast<int>(mtCustom)];
    return Ask(kind.caption ? QString::fromUtf8(kind.caption) : ProgramName(), Q(text), kind.icon, ButtonsOf(buttons),
               DialogButtonText);
}

int TQtPrompter::RunModal(TModalDialog& dialog)
{
    if (auto* widget = dynamic_cast<QWidget*>(&dialog); widget && !widget->parentWidget())
        CentreOverActiveWindow(*widget);
    return dialog.ShowModal();
}

} // namespace vcl
