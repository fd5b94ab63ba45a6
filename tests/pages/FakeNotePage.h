/*
 * Each getter reads its public field at the time of the call, so a test may change a setting
 * midway and the next query sees it. Followed links are only stored, in order; which control sent
 * a link or a notice is not kept.
 */
#pragma once
// A page for the node-tab tests: settings as the test sets them, notices counted.

#include "pages/NotePage.h"

#include <string>
#include <vector>

namespace testsupport {

class FakeNotePage : public orrelin::T_NotePage {
public:
    bool treeReadOnly = false;
    int maxEditTabWidth = 0;
    bool maxEditTabEllipse = false;
    int editUndoMax = 100;
    int modifiedNotices = 0;
    std::vector<std::string> links;

    bool TreeReadOnly() const override { return treeReadOnly; }
    int MaxEditTabWidth() const override { return maxEditTabWidth; }
    bool MaxEditTabEllipse() const override { return maxEditTabEllipse; }
    int EditUndoMax() const override { return editUndoMax; }
    void NotesModified(orrelin::T_NoteControl&) override { ++modifiedNotices; }
    void FollowLink(orrelin::T_NoteControl&, const std::string& link) override { links.push_back(link); }
};

} // namespace testsupport
