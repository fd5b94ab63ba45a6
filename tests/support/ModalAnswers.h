#pragma once
// Answers the real modal windows a test raises, as a user does: each in turn, once it is the
// active modal window, by key and mouse events on its own widgets (QTest), from a timer of the
// event loop the window runs. A window that is still up after its answer never got the input:
// it is recorded as unanswered and closed, so the test fails instead of hanging. A modal window
// nobody expected is recorded and closed the same way.
//
// Use it with the program's own prompter (vcl::TQtPrompter, as QtModalAnswers below does), where
// the input path itself is under test; the scripted prompter answers without any input.

#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/QtPrompter.h"
#include "platform/win/Codepage932.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class ModalAnswers {
public:
    using Answer = std::function<void(QDialog& dialog)>;

    ModalAnswers()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start(5);
    }
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    // The next modal window is answered with `answer`.
    void Then(Answer answer) { answers_.push_back(std::move(answer)); }
    // The next modal window is a message box showing `text` (code page 932, a part of its text);
    // the button whose caption begins with `button` (UTF-8, e.g. "はい") is clicked with the mouse.
    void ClickInBox(const std::string& text, const char* button)
    {
        Then([text, button = QString::fromUtf8(button)](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            ASSERT_NE(box, nullptr) << "not a message box: " << dialog.windowTitle().toStdString();
            EXPECT_TRUE(box->text().contains(win::SjisToQString(text))) << box->text().toStdString();
            if (QAbstractButton* b = ButtonOf(*box, button))
                QTest::mouseClick(b, Qt::LeftButton);
        });
    }
    // The button of `box` whose caption begins with `caption`; a failure when there is none.
    static QAbstractButton* ButtonOf(QMessageBox& box, const QString& caption)
    {
        for (QAbstractButton* b : box.buttons())
            if (b->text().startsWith(caption))
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString() << " in " << box.text().toStdString();
        return nullptr;
    }
    // The next modal window is answered with a key on the widget that has its focus.
    void KeyInBox(const std::string& text, Qt::Key key)
    {
        Then([text, key](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                EXPECT_TRUE(box->text().contains(win::SjisToQString(text))) << box->text().toStdString();
            }
            QWidget* focus = dialog.focusWidget();
            QTest::keyClick(focus ? focus : &dialog, key);
        });
    }

    // Answers still waiting for their window.
    int Pending() const { return static_cast<int>(answers_.size()); }
    // The captions and texts of the windows that ignored their answer, and of unexpected ones.
    std::vector<std::string> Unanswered;
    std::vector<std::string> Unexpected;
    // Every window answered, in order: its caption and, for a message box, its text (UTF-8).
    std::vector<std::string> Seen;

private:
    static std::string Describe(QDialog& dialog)
    {
        std::string text = dialog.windowTitle().toStdString();
        if (auto* box = qobject_cast<QMessageBox*>(&dialog))
            text += ": " + box->text().toStdString();
        return text;
    }

    void Tick()
    {
        QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || busy_)
            return;
        busy_ = true;
        const std::string what = Describe(*dialog);
        if (answers_.empty()) {
            Unexpected.push_back(what);
            dialog->done(QDialog::Rejected);
            busy_ = false;
            return;
        }
        Answer answer = std::move(answers_.front());
        answers_.pop_front();
        Seen.push_back(what);
        answer(*dialog);
        if (dialog && dialog->isVisible() && dialog.data() == QApplication::activeModalWidget()) {
            Unanswered.push_back(what);
            dialog->done(QDialog::Rejected);
        }
        busy_ = false;
    }

    QTimer timer_;
    std::deque<Answer> answers_;
    bool busy_ = false;
};

// The program's own prompter for as long as this lives, so that its questions come up as real
// boxes, answered as above.
class QtModalAnswers : public ModalAnswers {
public:
    // Every answer was taken, each by its window, and no window came that was not expected.
    void ExpectAllAnswered() const
    {
        EXPECT_EQ(Pending(), 0) << "answers left over";
        EXPECT_EQ(Unanswered, std::vector<std::string>{}) << "these ignored their input";
        EXPECT_EQ(Unexpected, std::vector<std::string>{}) << "these were not expected";
    }

private:
    vcl::TQtPrompter prompter_;
    vcl::TPrompterScope scope_{prompter_};
};

} // namespace testsupport
