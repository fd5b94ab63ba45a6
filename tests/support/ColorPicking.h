#pragma once
// Picking a colour with a colour drop button as a user does: the arrow opens the picker, a click
// on a palette cell chooses, and "その他の色..." goes on to the colour dialog, which the scripted
// prompter answers.

#include "myVCL/ui/ColorPicker.h"
#include "myVCL/ui/ColorPopup.h"
#include "support/ScriptedPrompter.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// Opens the picker of `button` from its arrow and clicks `cell` of its palette page.
inline void PickCell(orrelin::T_ColorDropButton* button, orrelin::colorpicker::TCell cell)
{
    orrelin::TfraColorPicker::RememberPage(0);
    QTest::mousePress(button->Arrow(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button->Arrow(), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    ASSERT_TRUE(button->Arrow()->Picker());
    orrelin::T_ColorGrid* grid = button->Arrow()->Picker()->Frame->grdCustom;
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->CellRect(cell).center());
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The same through "その他の色..." and the colour dialog, answered with `color`.
inline void PickOtherColour(ScriptedPrompter& prompter, orrelin::T_ColorDropButton* button, QColor color)
{
    prompter.AnswerDialog<orrelin::T_ColorDialog>([color](orrelin::T_ColorDialog& c) {
        c.Dialog().setCurrentColor(color);
        return vcl::mrOk;
    });
    PickCell(button, {0, orrelin::colorpicker::kOtherRow});
}

} // namespace testsupport
