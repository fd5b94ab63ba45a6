#pragma once
// The replace dialog and the per-node question of a replace under the node ("置換確認") as a
// user answers them: texts typed, boxes and buttons clicked, keys pressed on the real widgets.

#include "dialogs/Search.h"
#include "platform/win/Codepage932.h"
#include "support/ModalAnswers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace testsupport {

// Types the two texts, ticks 大小文字を区別, sets 置換前に確認する to `confirm`, unticks 選択範囲のみ
// unless `selectionOnly`, and clicks `button`.
inline void FillReplace(orrelin::TfrmReplace& d, const std::string& find, const std::string& replace,
                        QPushButton* orrelin::TfrmReplace::*button, bool confirm = false, bool selectionOnly = true)
{
    // Typed where the keyboard can type it; Japanese text comes as the input method commits it.
    // The combo completes what is typed from its history ("a" becomes "apple", the added part
    // selected); Delete takes the completion back, as a user who wants just "a" does.
    const auto type = [](QLineEdit* edit, const std::string& text) {
        edit->selectAll();
        if (text.empty())
            QTest::keyClick(edit, Qt::Key_Delete);
        else if (std::all_of(text.begin(), text.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
            QTest::keyClicks(edit, win::SjisToQString(text));
        else
            edit->insert(win::SjisToQString(text));
        if (edit->text() != win::SjisToQString(text) && edit->hasSelectedText())
            QTest::keyClick(edit, Qt::Key_Delete);
        EXPECT_EQ(edit->text(), win::SjisToQString(text));
    };
    type(d.cmbFindStr->lineEdit(), find);
    type(d.cmbReplaceStr->lineEdit(), replace);
    if (!d.boxes.chkCase->isChecked())
        QTest::mouseClick(d.boxes.chkCase, Qt::LeftButton);
    if (d.chkConfirm->isChecked() != confirm)
        QTest::mouseClick(d.chkConfirm, Qt::LeftButton);
    if (d.chkSelectArea->isChecked() && !selectionOnly)
        QTest::mouseClick(d.chkSelectArea, Qt::LeftButton);
    QTest::mouseClick(d.*button, Qt::LeftButton);
}

// The per-node question in `d` ("置換確認"), "以降のノードは確認しない" clicked when `noMore`;
// null (and a failure) when `d` is another window.
inline orrelin::TfrmMsgDlgReplace* NodeQuestionBox(QDialog& d, bool noMore)
{
    auto* box = dynamic_cast<orrelin::TfrmMsgDlgReplace*>(&d);
    if (!box) {
        ADD_FAILURE() << "not the per-node question: " << d.windowTitle().toStdString();
        return nullptr;
    }
    EXPECT_EQ(box->windowTitle(), QString::fromUtf8("置換確認"));
    if (noMore)
        QTest::mouseClick(box->chkYesToAll, Qt::LeftButton);
    return box;
}

// The answer to "置換確認": "以降のノードは確認しない" clicked first when `noMore`, then `button`.
inline ModalAnswers::Answer ClickNodeQuestion(QPushButton* orrelin::TfrmMsgDlgReplace::*button, bool noMore = false)
{
    return [button, noMore](QDialog& d) {
        if (orrelin::TfrmMsgDlgReplace* box = NodeQuestionBox(d, noMore))
            QTest::mouseClick(box->*button, Qt::LeftButton);
    };
}

// The answer to "置換確認": "以降のノードは確認しない" clicked first when `noMore`, then `key`
// pressed on the control that has the focus.
inline ModalAnswers::Answer KeyNodeQuestion(Qt::Key key, bool noMore = false)
{
    return [key, noMore](QDialog& d) {
        if (orrelin::TfrmMsgDlgReplace* box = NodeQuestionBox(d, noMore))
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
    };
}

} // namespace testsupport
