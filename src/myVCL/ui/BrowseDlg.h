#pragma once
// The folder picker: the caller sets a start folder and a title, runs it, and reads the chosen
// folder. The browser window is a folder tree with the title above it, an optional status line
// and name box, OK and Cancel; it is shown through the prompter, so a test answers it as a user.

#include "platform/vcl/Prompter.h"
#include "platform/vcl/Sets.h"

#include <QDialog>

#include <functional>
#include <string>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace orrelin {

// Each member adds one browse flag (the value in the comment).
enum TBrowseOption {
    boBrowseForComputer,  // 0x1000
    boBrowseForPrinter,   // 0x2000
    boBrowseIncludeFiles, // 0x4000: files are listed beside the folders
    boDontGoBelowDomain,  // 0x2
    boEditBox,            // 0x10: a box for a typed name
    boReturnFsAncestors,  // 0x8
    boReturnOnlyFsDirs,   // 0x1: only a folder of the file system can be chosen
    boStatusText,         // 0x4: a status line above the tree
    boNewDialogStyle,     // 0x40: the resizable window with a button for a new folder
    boValidate,           // 0x20: a typed name that is no folder is reported
};
using TBrowseOptions = vcl::Set<TBrowseOption, 16>;

enum TBrowseOption2 {
    bo2BrowseIncludeUrls,  // 0x80
    bo2NewDialogStyle,     // 0x40
    bo2NoNewFolderButton,  // 0x200
    bo2NoTranslateTargets, // 0x400
    bo2Shareable,          // 0x8000
    bo2UaHint,             // 0x100
};
using TBrowseOptions2 = vcl::Set<TBrowseOption2, 8>;

// The browse flags of both option sets combined.
unsigned BrowseFlags(TBrowseOptions options, TBrowseOptions2 options2);

class T_BrowseDialog;

// The browser window of one run.
class T_BrowseWindow : public QDialog, public vcl::TModalDialog {
public:
    T_BrowseWindow(T_BrowseDialog& owner, QWidget* parent);

    void Prepare() override;
    int ShowModal() override;
    std::string Caption() const override;

    // The folder the tree selects (code page 932), as a click on it does; false when there is no
    // such folder.
    bool SelectFolder(const std::string& path);
    // The selected item's path (code page 932); empty when none.
    std::string SelectedPath() const;
    // The folder OK chose; empty until then.
    const QString& Chosen() const noexcept { return chosen_; }

    QLabel* lblTitle;
    QLabel* lblStatus;
    QTreeView* tvFolders;
    QLineEdit* edtName;
    QPushButton* btnNewFolder;
    QPushButton* btnOk;
    QPushButton* btnCancel;

private:
    void SelectionChanged();
    void OkClicked();
    void NewFolderClicked();

    T_BrowseDialog& owner_;
    QFileSystemModel* model_;
    // The folder chosen by OK (UTF-16); empty until then.
    QString chosen_;
};

class T_BrowseDialog {
public:
    // `owner` is the browser's owner window (may be null).
    explicit T_BrowseDialog(QWidget* owner = nullptr);
    virtual ~T_BrowseDialog() = default;
    T_BrowseDialog(const T_BrowseDialog&) = delete;
    T_BrowseDialog& operator=(const T_BrowseDialog&) = delete;

    // The chosen item's name as the tree shows it.
    std::string DisplayName;
    // Before a run: the folder selected at start (none when empty). After a run that chose a
    // folder: its path. Code page 932.
    std::string Folder;
    // The browser window while it runs; null otherwise.
    T_BrowseWindow* DialogWindow = nullptr;
    // A typed name that is no folder: close the browser (true) or keep it open (false).
    bool CloseOnInvalid = false;
    TBrowseOptions Options{boReturnOnlyFsDirs};
    TBrowseOptions2 Options2;
    QWidget* ParentWindow;
    // A special folder as the root when Root is empty and the identifier is above 0: 5 the
    // documents, 0x10 the desktop folder, 0x28 the home folder; any other the whole file system.
    int RootFolderId = 0;
    // The root folder's path; empty, or a path that is no folder: the whole file system.
    std::string Root;
    std::string StatusText;
    // The text above the tree.
    std::string Title;

    std::function<void(T_BrowseDialog&)> OnInitialized;
    std::function<void(T_BrowseDialog&, const std::string& path)> OnSelChanged;
    // `result` 0 closes the browser, any other value keeps it open.
    std::function<void(T_BrowseDialog&, const std::string& name, int& result)> OnValidateFailed;

    // True when a folder was chosen; Folder and DisplayName then hold it. Cancel leaves Folder as
    // it was.
    virtual bool Execute();
    // Execute with the browser owned by `window` for this run.
    virtual bool ExecuteFor(QWidget* window);

protected:
    virtual void DoInitialized();
    virtual void DoSelChanged(const std::string& path);
    virtual void DoValidateFailed(const std::string& name, int& result);

private:
    friend class T_BrowseWindow;
    // The root folder of the tree (UTF-16); empty for the whole file system.
    QString RootPath() const;
};

} // namespace orrelin
