/*
 * Builds the window, page and control anew for each test and waits until the window is on screen,
 * since focus, painting and mouse positions depend on that. Tests add nodes to the notebook, show
 * them through the control and then look at the tabs by index. The nodes come from the factory set
 * in SetUp, so they can be added only after it has run.
 */
#pragma once
// A page window holding one node-tab control over a small notebook, shown offscreen.

#include "FakeNotePage.h"
#include "editors/EditEx.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "platform/win/Clock.h"
#include "storage/TreeNode.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

inline const std::string kRichBody = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 first\\par\r\nsecond}";

class NoteFixture : public testing::Test {
protected:
    void SetUp() override
    {
        nodes.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
        window.resize(500, 400);
        new QVBoxLayout(&window);
        control = std::make_unique<orrelin::T_NoteControl>(page);
        control->SetParent(&window);
        window.layout()->addWidget(control.get());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The control goes while the window, page and nodes still exist. Qt then takes it off the
    // window's list of children, so the window does not delete it a second time.
    void TearDown() override { control.reset(); }

    orrelin::T_TreeNode* AddNode(const std::string& title, uint8_t docType, const std::string& body)
    {
        // A null parent adds the node at the top level. The cast holds because the factory makes
        // T_TreeNode objects.
        auto* node = static_cast<orrelin::T_TreeNode*>(nodes.AddChild(nullptr, title));
        node->DocType = docType;
        node->Body = body;
        return node;
    }
    orrelin::T_TreeNode* AddRich(const std::string& title) { return AddNode(title, orrelin::T_TreeNode::kDocRtf, kRichBody); }
    orrelin::T_TreeNode* AddPlain(const std::string& title, const std::string& body = "alpha\r\nbeta\r\ngamma\r\n")
    {
        return AddNode(title, orrelin::T_TreeNode::kDocTxt, body);
    }

    orrelin::T_NoteSheet& Sheet(int index) { return *control->GetSheet(index); }
    std::vector<int> EditorMarks(orrelin::T_NoteSheet& sheet)
    {
        std::vector<int> lines;
        for (const orrelin::T_RowMark& mark : sheet.PlainEditor().RowMarks())
            lines.push_back(mark.Line);
        return lines;
    }
    // A left click on a tab of the strip, as the user switches tabs.
    void ClickTab(int tab)
    {
        const vcl::TRect r = control->TabRect(tab);
        const QPoint p((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        // The click goes to the child widget under the tab's middle, with the point mapped to that
        // widget's coordinates.
        QWidget* strip = control->childAt(p);
        ASSERT_NE(strip, nullptr);
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->mapFrom(control.get(), p));
    }
    void SetOptions(std::initializer_list<orrelin::TSysOption> options)
    {
        // The list is passed as a complete set, so options from an earlier call must be named
        // again.
        control->SetSysOptions(orrelin::TSysOptions(options));
    }

    win::TFakeClock clock;  // 2026-04-01 09:00
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    FakeNotePage page;
    QWidget window;
    std::unique_ptr<orrelin::T_NoteControl> control;
};

} // namespace testsupport
