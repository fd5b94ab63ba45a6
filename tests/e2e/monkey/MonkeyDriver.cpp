/*
 * Plays actions into the main window as X input from the program's own thread. Run spins an event
 * loop in which a single-shot timer calls Tick; Tick expands the next action into steps, runs one
 * step per call and sets the timer again. The timer also fires in loops that dialogs, menus and
 * drags start, so the driver goes on inside them, provided that a step hands over its input and
 * returns. Places are looked up when a step runs, since earlier steps change the window. A fault
 * or the end of the list sets finishing_, and Tick then winds down.
 */
#include "monkey/MonkeyDriver.h"

#include "monkey/SavedNotebookCheck.h"

#include "app/MainForm.h"
#include "automation/KeyMacro.h"
#include "pages/Browser.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/ToolBar.h"
#include "storage/ui/TreeViewEx.h"
#include "support/XTestInput.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>


namespace monkey {

namespace {

// A modal window the random input has not closed after this many actions gets Escape.
constexpr int kModalPatience = 12;
// Ticks of the wind-down before a loop that will not end counts as a hang.
constexpr int kWindDownTicks = 200;

QRect GlobalRect(const QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return {};
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// Fraction 1 lands on the last pixel, not one past it: length 100 gives 0 to 99, and 0.5 gives 49.
int Scaled(double fraction, int length) { return static_cast<int>(fraction * std::max(length - 1, 0)); }


} // namespace

TMonkeyDriver::TMonkeyDriver(orrelin::TfrmOrrelin& window, testsupport::XTestInput& input)
    : window_(window), input_(input)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

std::string TMonkeyDriver::Run(const std::vector<TAction>& actions)
{
    actions_ = actions;
    next_ = 0;
    steps_.clear();
    finishing_ = false;
    windDownTicks_ = 0;
    fault_.clear();
    // The loop level as it will be inside loop_.exec(): called from level 0 this is 1, and a
    // dialog's or drag's own loop then shows as 2. WindDown compares against it.
    runLevel_ = QThread::currentThread()->loopLevel() + 1;
    Schedule(0);
    loop_.exec();
    // Tick sets the timer once more after quit(); without this stop a tick could come after the
    // run.
    timer_.stop();
    return fault_;
}

void TMonkeyDriver::Schedule(int delayMs) { timer_.start(delayMs); }

// Keeps the first fault and drops the steps still queued. It may be called from inside a step:
// Tick has moved that step out of the queue, so clearing the queue does not destroy the code that
// is running.
void TMonkeyDriver::Fail(std::string fault)
{
    if (fault_.empty())
        fault_ = std::move(fault);
    steps_.clear();
    finishing_ = true;
}

// One call does one thing: a wind-down move, or a look at the window and then at most one step.
// Each path that returns has set the timer again; without that the run would stand still.
void TMonkeyDriver::Tick()
{
    if (finishing_) {
        if (WindDown()) {
            loop_.quit();
            // Input still on its way (a loaded machine delivers it late) can open a question
            // before the loop returns; the driver goes on winding down from within that question
            // until Run has returned.
            Schedule(50);
            return;
        }
        // Counts only ticks on which something was still open. At 50 ms apart, 200 ticks allow
        // about ten seconds.
        if (++windDownTicks_ > kWindDownTicks) {
            // The run cannot return through a loop that does not end: the program hangs.
            std::fprintf(stderr, "monkey: an event loop of the program does not end (level %d)\n",
                         QThread::currentThread()->loopLevel());
            // _Exit need not flush streams and runs no destructors, so the message is pushed out
            // first.
            std::fflush(stderr);
            std::_Exit(3);
        }
        Schedule(50);
        return;
    }
    Look();
    if (finishing_) {
        Schedule(0);
        return;
    }
    if (steps_.empty()) {
        if (next_ == actions_.size()) {
            finishing_ = true;
            Schedule(100);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // Is 0 on the first action that meets this window and rises by one per action, so the 13th
        // action under the same window is the first with an Escape before it. The Escape goes
        // ahead because Expand appends behind it, and it is repeated for each further action until
        // the window is gone.
        modalActions_ = modal && modal == lastModal_ ? modalActions_ + 1 : 0;
        lastModal_ = modal;
        if (modal && modalActions_ >= kModalPatience)
            steps_.push_back(Do([this] { input_.Tap(Qt::Key_Escape); }, 80));
        const TAction& action = actions_[next_];
        if (OnAction)
            OnAction(next_, action);
        ++next_;
        Expand(action);
        if (steps_.empty()) {
            Schedule(0);
            return;
        }
    }
    // Taken off first: a step that asks to run again goes back to the front.
    TStep step = std::move(steps_.front());
    steps_.pop_front();
    if (step.run())
        steps_.push_front(step);
    Schedule(step.delayMs);
}

void TMonkeyDriver::Look()
{
    if (!window_.isVisible()) {
        Fail("the main window closed");
        return;
    }
    // Looked for before each step, so that a file dialog is rejected before more input goes into
    // it. The list is a copy, which closing a dialog does not change.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* files = qobject_cast<QFileDialog*>(top); files && files->isVisible()) {
            files->reject();
            ++fileDialogsClosed_;
        }
    }
}

// Closes one thing per call, from the top down: a popup lies over a dialog, and an inner loop has
// to end before the loops around it can. True means that only the run's own loop is left.
bool TMonkeyDriver::WindDown()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return false;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // As Escape closes it; a dialog whose cancel is off at the moment is ended all the same.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
            // windDownTicks_ goes up after each call that returns false, so this is reached on the
            // 10th such call, the 20th and so on. The qualified call goes past an override of
            // done() in the dialog's class.
            if (dialog->isVisible() && windDownTicks_ % 10 == 9)
                dialog->QDialog::done(QDialog::Rejected);
        } else {
            modal->close();
        }
        return false;
    }
    if (QThread::currentThread()->loopLevel() > runLevel_) {
        // A loop with no window of its own is a drag: Escape ends it.
        input_.Tap(Qt::Key_Escape);
        return false;
    }
    return true;
}

// Actions into steps --------------------------------------------------------------------------------

void TMonkeyDriver::Expand(const TAction& a)
{
    switch (a.kind) {
    case TAction::Kind::Key: {
        const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(a.key), QKeySequence::PortableText);
        if (sequence.isEmpty())
            return;
        const QKeyCombination combination = sequence[0];
        steps_.push_back(Do([this, combination] { input_.Tap(combination.key(), combination.keyboardModifiers()); }, 60));
        return;
    }
    case TAction::Kind::Type:
        for (const char c : a.text)
            steps_.push_back(Do([this, c] { input_.TypeChar(c); }, 20));
        return;
    case TAction::Kind::Ime: {
        const QString text = QString::fromStdString(a.text);
        steps_.push_back(Do([text] {
            // Posted, not sent: a step never waits inside what the text starts.
            if (QWidget* focus = QApplication::focusWidget()) {
                // postEvent takes ownership and deletes the event, so it has to be on the heap.
                auto* commit = new QInputMethodEvent;
                commit->setCommitString(text);
                QCoreApplication::postEvent(focus, commit);
            }
        }, 60));
        return;
    }
    case TAction::Kind::Click: AddClick(a.from, 1, 1); return;
    case TAction::Kind::DoubleClick: AddClick(a.from, 1, 2); return;
    case TAction::Kind::RightClick: AddClick(a.from, 3, 1); return;
    case TAction::Kind::Drag: AddDrag(a); return;
    case TAction::Kind::Menu: {
        const int title = a.steps;
        steps_.push_back(Do([this, title] {
            std::vector<QAction*> titles;
            for (QAction* action : window_.menuBar()->actions())
                if (action->isVisible())
                    titles.push_back(action);
            if (!titles.empty()) {
                // The remainder brings the index onto a title that is visible now: 11 with 10
                // titles is 1, the second.
                const QRect r = window_.menuBar()->actionGeometry(titles[static_cast<size_t>(title) % titles.size()]);
                input_.MoveTo(window_.menuBar()->mapToGlobal(r.center()));
            }
        }, 30));
        steps_.push_back(Do([this] { input_.Button(1, true); }, 30));
        steps_.push_back(Do([this] { input_.Button(1, false); }, 120));
        AddMenuMoves(a.text);
        return;
    }
    case TAction::Kind::AltMenu: {
        const QKeySequence letter = QKeySequence::fromString(QString::fromStdString(a.key), QKeySequence::PortableText);
        if (letter.isEmpty())
            return;
        const Qt::Key key = letter[0].key();
        steps_.push_back(Do([this, key] { input_.Tap(key, Qt::AltModifier); }, 120));
        AddMenuMoves(a.text);
        return;
    }
    case TAction::Kind::View: {
        const std::string name = a.key;
        steps_.push_back(Do([this] { input_.Tap(Qt::Key_V, Qt::AltModifier); }, 150));
        // The entry as the user finds it in the open menu; a hidden or disabled one is not clicked.
        AddClickIf([this, name]() -> std::optional<QPoint> {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            const vcl::TAction* command = window_.Actions().Find(name);
            if (!menu || !command)
                return std::nullopt;
            for (QAction* entry : menu->actions())
                if ((entry == command->QtAction() || entry->text() == command->QtAction()->text()) && entry->isVisible()
                    && entry->isEnabled())
                    return menu->mapToGlobal(menu->actionGeometry(entry).center());
            return std::nullopt;
        });
        AddMenuMoves("");
        return;
    }
    case TAction::Kind::Save: AddSave(); return;
    case TAction::Kind::Wait: steps_.push_back(Do([] {}, a.steps)); return;
    }
}

void TMonkeyDriver::AddClick(const TPlace& place, unsigned button, int clicks)
{
    steps_.push_back(Do([this, place] { input_.MoveTo(Resolve(place)); }, 30));
    for (int i = 0; i < clicks; ++i) {
        const bool last = i + 1 == clicks;
        // Two clicks get short gaps: the second press follows the first after about 20 ms, well
        // inside Qt's default double-click interval of 400 ms.
        steps_.push_back(Do([this, button] { input_.Button(button, true); }, clicks > 1 ? 10 : 30));
        steps_.push_back(Do([this, button] { input_.Button(button, false); }, last ? 80 : 10));
    }
}

void TMonkeyDriver::AddDrag(const TAction& a)
{
    struct Path {
        QPoint from, to;
    };
    // Shared by the steps, which outlive this call. The first step fills in both ends before the
    // press, so a tree that scrolls or unfolds during the drag does not shift the target.
    auto path = std::make_shared<Path>();
    const TPlace from = a.from, to = a.to;
    steps_.push_back(Do([this, path, from, to] {
        path->from = Resolve(from);
        path->to = Resolve(to);
        input_.MoveTo(path->from);
    }, 40));
    steps_.push_back(Do([this] { input_.Button(1, true); }, 80));
    for (int i = 1; i <= a.steps; ++i) {
        // With 4 steps the shares are 0.25, 0.5, 0.75 and 1, so the last move ends on the target.
        const double share = static_cast<double>(i) / a.steps;
        steps_.push_back(Do([this, path, share] { input_.MoveTo(path->from + (path->to - path->from) * share); }, 45));
    }
    if (a.text == "esc")
        steps_.push_back(Do([this] { input_.Tap(Qt::Key_Escape); }, 150));
    steps_.push_back(Do([this] { input_.Button(1, false); }, 150));
}

void TMonkeyDriver::AddMenuMoves(const std::string& moves)
{
    for (const char move : moves) {
        const int key = move == 'D' ? Qt::Key_Down : move == 'U' ? Qt::Key_Up : move == 'R' ? Qt::Key_Right : Qt::Key_Left;
        steps_.push_back(Do([this, key] { input_.Tap(key); }, 50));
    }
    // Escape until the menus are closed and the bar has let the keys go.
    auto presses = std::make_shared<int>(0);
    steps_.push_back({[this, presses] {
                          // Six Escapes at most, one per round, as nested menus can need several.
                          // The seventh round gives up, so a popup that ignores Escape cannot hold
                          // up the run.
                          if (++*presses > 6)
                              return false;
                          if (QApplication::activePopupWidget() || window_.menuBar()->hasFocus()) {
                              input_.Tap(Qt::Key_Escape);
                              return true;
                          }
                          return false;
                      },
                      60});
}

// where is asked once, in the first step, and the three steps share its answer, so a press and its
// release come together or not at all, even if the window has changed in between. With nullopt the
// steps do nothing, but their delays still pass.
void TMonkeyDriver::AddClickIf(std::function<std::optional<QPoint>()> where)
{
    auto at = std::make_shared<std::optional<QPoint>>();
    steps_.push_back(Do([this, at, where = std::move(where)] {
        *at = where();
        if (*at)
            input_.MoveTo(**at);
    }, 30));
    steps_.push_back(Do([this, at] {
        if (*at)
            input_.Button(1, true);
    }, 30));
    steps_.push_back(Do([this, at] {
        if (*at)
            input_.Button(1, false);
    }, 100));
}

void TMonkeyDriver::AddSave()
{
    // The save needs what a user would do first. Recording keys holds the file commands: a click
    // into the editor and Shift+F7 end the recording.
    auto recording = std::make_shared<bool>(false);
    AddClickIf([this, recording]() -> std::optional<QPoint> {
        *recording = window_.KeyMacro().State() == orrelin::TKeyMacro::ksRecording;
        if (!*recording)
            return std::nullopt;
        return Resolve({TArea::Editor, 0.5, 0.5});
    });
    steps_.push_back(Do([this, recording] {
        if (*recording)
            input_.Tap(Qt::Key_F7, Qt::ShiftModifier);
    }, 60));
    // Ctrl+N may have made another notebook the active one: the run's own notebook (the first
    // tab) is clicked.
    AddClickIf([this]() -> std::optional<QPoint> {
        orrelin::T_PageControl& pages = *window_.Pages();
        if (pages.PageCount() < 2 || pages.GetActivePageIndex() == 0)
            return std::nullopt;
        const vcl::TRect r = pages.TabRect(0);
        return pages.mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    });
    steps_.push_back(Do([this] { input_.Tap(Qt::Key_S, Qt::ControlModifier); }, 200));
    auto waited = std::make_shared<int>(0);
    // Asks every 50 ms whether the save is still running and goes on after 200 rounds, about ten
    // seconds, even if it is. The next step then judges the notebook by the state it is in.
    steps_.push_back({[this, waited] { return window_.Saving() && ++*waited < 200; }, 50});
    steps_.push_back(Do([this] {
        // A question the save asked is the random input's to answer; the file is read once the
        // notebook is saved and nothing is pending.
        const orrelin::TfraPage* page = window_.ActivePage();
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            ++savesSkipped_.waiting;
        else if (!page || page->FileName.empty())
            ++savesSkipped_.untitled;
        else if (page->Modified() && (page->SaveProhibited || page->ReadOnlyFile))
            ++savesSkipped_.prohibited;
        else if (page->Modified())
            ++savesSkipped_.unsaved;
        // Leaves in just the cases counted above, so each save raises exactly one counter: one of
        // the four reasons or savesChecked_. A new reason has to be added in both places.
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || !page || page->FileName.empty()
            || page->Modified())
            return;
        ++savesChecked_;
        if (std::string fault = CheckSavedNotebook(*page, Password); !fault.empty())
            Fail("after a save: " + fault);
    }, 40));
}

// Places -----------------------------------------------------------------------------------------------

QPoint TMonkeyDriver::Resolve(const TPlace& place) const
{
    const QRect window = GlobalRect(&window_);
    QRect area = AreaRect(place).intersected(window);
    if (area.isEmpty())
        area = window;
    if (place.area == TArea::Row) {
        // Into the row's caption, where a click selects and a press starts a drag.
        const int width = std::min(area.width(), 120);
        // fy has already chosen the row, so y is its middle. At width 120 and fx 0.5 the point is
        // 3 + 56 = 59 pixels from the left edge.
        return {area.left() + 3 + Scaled(place.fx, std::max(width - 6, 1)), area.center().y()};
    }
    // For a button fy serves twice: it has chosen the button and is now the height within it.
    return area.topLeft() + QPoint(Scaled(place.fx, area.width()), Scaled(place.fy, area.height()));
}

QRect TMonkeyDriver::AreaRect(const TPlace& place) const
{
    const orrelin::TfraPage* page = window_.ActivePage();
    switch (place.area) {
    case TArea::Window: return GlobalRect(&window_);
    case TArea::Tree: return page ? GlobalRect(page->Tree()->viewport()) : QRect();
    case TArea::Row: {
        const QRect row = RowRect(place.fy);
        return row.isEmpty() && page ? GlobalRect(page->Tree()->viewport()) : row;
    }
    case TArea::Editor: {
        const orrelin::T_NoteSheet* sheet = window_.ActiveNoteSheet();
        if (!sheet)
            return page ? GlobalRect(page->Notes()) : QRect();
        // While the browser pane shows, it is taken ahead of the editor control.
        if (const QWidget* pane = sheet->BrowserPane(); pane && pane->isVisible())
            return GlobalRect(pane);
        return GlobalRect(sheet->GetEditorControl());
    }
    case TArea::Button: return ButtonRect(place.fy);
    case TArea::Tabs: return TabsRect();
    }
    return {};
}

// Walks from the row at the top of the viewport down to its lower edge, so folded and
// scrolled-away rows are not counted. If there are no rows the result is empty, and AreaRect takes
// the whole tree.
QRect TMonkeyDriver::RowRect(double fy) const
{
    const orrelin::TfraPage* page = window_.ActivePage();
    if (!page)
        return {};
    const orrelin::T_TreeViewEx& tree = *page->Tree();
    const QWidget* viewport = tree.viewport();
    std::vector<QRect> rows;
    for (QModelIndex index = tree.indexAt(QPoint(viewport->width() / 2, 1)); index.isValid();
         index = tree.indexBelow(index)) {
        const QRect r = tree.visualRect(index);
        if (r.top() >= viewport->height())
            break;
        rows.push_back(r.translated(viewport->mapToGlobal(QPoint(0, 0))));
    }
    if (rows.empty())
        return {};
    // fy 0.25 of 8 rows is row 2, counted from 0; fy 1 would be 8, one past the end, and is
    // brought back to 7.
    return rows[std::min(static_cast<size_t>(fy * static_cast<double>(rows.size())), rows.size() - 1)];
}

QRect TMonkeyDriver::ButtonRect(double fy) const
{
    std::vector<QRect> buttons;
    for (const vcl::TToolBar* bar : window_.findChildren<vcl::TToolBar*>()) {
        if (!bar->isVisible())
            continue;
        // Hidden buttons have an empty rectangle and drop out, so fy is spread over the buttons
        // that show.
        for (int i = 0; i < bar->ButtonCount(); ++i)
            if (const QRect r = GlobalRect(bar->Buttons(i)->Widget()); !r.isEmpty())
                buttons.push_back(r);
    }
    if (buttons.empty())
        return {};
    return buttons[std::min(static_cast<size_t>(fy * static_cast<double>(buttons.size())), buttons.size() - 1)];
}

QRect TMonkeyDriver::TabsRect() const
{
    const orrelin::TfraPage* page = window_.ActivePage();
    if (!page)
        return {};
    const orrelin::T_NoteControl& notes = *page->Notes();
    QRect tabs;
    for (int i = 0; i < notes.PageCount(); ++i) {
        const vcl::TRect r = notes.TabRect(i);
        // TRect ends one past its last pixel, while this QRect constructor takes the last pixel
        // itself: Left 0 and Right 80 become 0 to 79, width 80.
        tabs |= QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
    }
    return tabs.isEmpty() ? QRect() : tabs.translated(notes.mapToGlobal(QPoint(0, 0)));
}

} // namespace monkey
