// A dialog is never run inside its own modal loop. The title dialog of a rename (F2 with the
// title dialog on) is asked for again while it is open: by a second F2 that was queued before
// the first opened it, or by the command run from a timer while it shows. The real dialog runs
// its real loop here; Qt's warning about a recursive exec is the witness, and what the user typed
// into the open dialog must be what the node gets.
#include "app/MainWindowFixture.h"

#include "dialogs/EditTitle.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

using namespace orrelin;

// Qt's messages while it lives, passed on to the handler before it as well.
class MessageLog {
public:
    MessageLog() : previous_(qInstallMessageHandler(&Record)) { log_ = this; }
    ~MessageLog()
    {
        qInstallMessageHandler(previous_);
        log_ = nullptr;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    // The messages holding `part`, one a line, since the last call.
    std::string TakeMatching(const QString& part)
    {
        const QString matching = messages_.filter(part).join(QLatin1Char('\n'));
        messages_.clear();
        return matching.toStdString();
    }

private:
    static void Record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (!log_)
            return;
        log_->messages_.append(message);
        if (log_->previous_)
            log_->previous_(type, context, message);
    }

    static inline MessageLog* log_ = nullptr;
    QtMessageHandler previous_;
    QStringList messages_;
};

// The program's own prompter, real dialogs and all. Once a dialog's loop runs, `OnShown` is
// given the dialog (and then forgotten); whatever happens, the dialog is cancelled after a few
// seconds, so that no run waits for a user.
class RealDialogs : public vcl::TQtPrompter {
public:
    int RunModal(vcl::TModalDialog& dialog) override
    {
        ++shown;
        if (auto* widget = dynamic_cast<QDialog*>(&dialog)) {
            QPointer<QDialog> open(widget);
            // Once: a dialog run again from inside its own loop is no second showing to answer.
            QTimer::singleShot(0, widget, [shown = std::exchange(OnShown, nullptr), &dialog] {
                if (shown)
                    shown(dialog);
            });
            QTimer::singleShot(5000, widget, [open] {
                if (open && open->isVisible())
                    open->reject();
            });
        }
        return vcl::TQtPrompter::RunModal(dialog);
    }

    int shown = 0;
    std::function<void(vcl::TModalDialog&)> OnShown;
};

class MainDialogReentryTest : public testsupport::EditorWindowTest {
protected:
    // Types `title` into the open title dialog, runs `meanwhile` (which may ask for the dialog
    // again), lets the loop run for a while and presses OK, noting the title shown just before.
    void TypeAndConfirm(const char* title, const std::function<void()>& meanwhile)
    {
        dialogs.OnShown = [this, title, meanwhile](vcl::TModalDialog& dialog) {
            auto* edit = dynamic_cast<TfrmEditTitle*>(&dialog);
            if (!edit) {
                ADD_FAILURE() << "not the title dialog: " << win::SjisToUtf8(dialog.Caption());
                return;
            }
            edit->edtTitle->setText(QString::fromUtf8(title));
            if (meanwhile)
                meanwhile();
            QTest::qWait(50);
            shownBeforeOk = edit->edtTitle->text().toStdString();
            edit->btnOk->click();
        };
    }

    RealDialogs dialogs;
    vcl::TPrompterScope dialogsScope{dialogs};
    MessageLog messages;
    std::string shownBeforeOk;
};

TEST_F(MainDialogReentryTest, ARenameAskedForWhileTheTitleDialogIsOpenLeavesItAlone)
{
    OpenBook({{"A", T_TreeNode::kDocRtf, "{\\rtf1 a\\par}"}});
    if (!form.Settings().SysOptions.Contains(TSysOption::eSYS_TITLEDIALOG))
        Execute("acToolTitleDialog");
    ASSERT_TRUE(form.Pages()->SysOptions().Contains(TSysOption::eSYS_TITLEDIALOG));
    T_TreeNode* a = NodeTitled("A");
    ASSERT_NE(a, nullptr);

    const struct {
        const char* what;
        int presses;     // F2 presses before the event loop runs
        bool fromTimer;  // the command again while the dialog shows
        const char* title;
    } cases[] = {
        {"a second F2 queued before the dialog opened", 2, false, "first"},
        {"the command run from a timer while the dialog shows", 1, true, "second"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        T_TreeViewEx& tree = *form.ActivePage()->Tree();
        tree.SelectNode(a);
        tree.setFocus();
        Settle();
        dialogs.shown = 0;
        shownBeforeOk.clear();
        TypeAndConfirm(c.title, c.fromTimer ? std::function<void()>([this] { Execute("acNodeRename"); }) : nullptr);
        for (int i = 0; i < c.presses; ++i)
            QTest::keyClick(&tree, Qt::Key_F2);
        EXPECT_TRUE(QTest::qWaitFor([this] { return dialogs.shown > 0 && !QApplication::activeModalWidget(); }));
        Settle();

        EXPECT_EQ(messages.TakeMatching(QStringLiteral("Recursive call")), "");
        EXPECT_EQ(dialogs.shown, 1);
        EXPECT_EQ(shownBeforeOk, c.title) << "the open dialog was changed under the user";
        EXPECT_EQ(a->Text(), c.title);
    }
}

} // namespace
