#pragma once
// The result frame of the grep tool's main window: it runs a search (the search dialog, then the
// run), shows the hits in a list with a preview of the selected hit's node text, and opens a hit
// in the notebook program.

#include "grep/GrepSearch.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QSplitter;
class QTextEdit;
class QTreeView;

namespace orrelin::grep {

class T_GrepIniFile;
class TfrmGrep;
class THitModel;

class TfraPage : public QWidget {
public:
    TfraPage(T_GrepIniFile& settings, QWidget* parent = nullptr);
    ~TfraPage() override;

    std::function<void()> OnOpen;
    std::function<void(const QString& text)> OnStatus;
    // Called after a search dialog closed with OK, before the run (the main window shows then).
    std::function<void()> OnSearchAccepted;
    // Called when a run has ended and its windows have closed, before the status names its result.
    std::function<void()> OnSearchDone;

    // Runs the search dialog and, on OK, the search; the dialog's modal result (QDialog codes).
    int RunSearch();
    // Starts the notebook program for the selected hit; false when nothing was started.
    bool OpenHitInNotebook();
    int SelectedIndex() const;
    const std::vector<T_FindItem>& Hits() const { return hits_; }
    const std::vector<T_SkippedFile>& Skipped() const { return skipped_; }

    std::string ColumnWidthsText() const;
    void SetColumnWidths(const std::string& text);
    // The preview's height; before the frame first shows, the height it was given.
    int ViewHeight() const;
    // A height below the preview's least height is not taken; the preview stays within the frame
    // (at most its height less the list's least height).
    void SetViewHeight(int height);
    // 1 or 3 lines of text per hit row.
    void SetViewLineCount(int lines);
    static constexpr int kViewMinHeight = 30;
    static constexpr int kListMinHeight = 60;
    // Repaints the list after a display option changed.
    void Refresh();
    // How many reading threads a run takes (0: as many as the machine offers).
    int Threads = 0;

    TfrmGrep* SearchDialog();

    QTreeView* lvwList;
    QTextEdit* richView;
    QSplitter* splView;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int ViewLimit() const;
    void KeepViewInFrame();
    void ShowSelected();
    void ReportSkipped();

    T_GrepIniFile& settings_;
    std::vector<T_FindItem> hits_;
    std::vector<T_SkippedFile> skipped_;
    THitModel* model_;
    std::unique_ptr<TfrmGrep> dialog_;
    int viewHeight_ = 0;
    bool viewHeightPending_ = false;  // to be applied once the frame shows
    bool hitShown_ = false;           // the preview and status show a selected hit
};

} // namespace orrelin::grep
