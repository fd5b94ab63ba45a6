/*
 * Keeps lists of recently used values, newest first, and mirrors them in a menu or in an action
 * client's items. Entry i belongs to the item at firstIndex_ + i, and the methods that insert,
 * move or delete must change both sides together. AddEx shortens the caption and hands over to the
 * derived AddItem, which moves a known value to the front or drops the oldest entries to make
 * room. Nested update brackets hold Changed back until the outermost one ends; it then lets
 * Rebuild set or remove the separator and calls OnChange. Lists sharing a menu can be chained, the
 * later one following the earlier one's changes.
 */
#include "myVCL/ui/Mru.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/FileNames.h"

#include <algorithm>
#include <exception>

namespace orrelin {

namespace {

// BeginUpdate now, EndUpdate at the end of the scope; while an exception passes, the count is
// only taken back.
class TUpdateBracket {
public:
    // The number of exceptions in flight is kept, so the destructor can tell a new one from one
    // that was already passing when the bracket was opened.
    explicit TUpdateBracket(T_CustomMru& list) : list_(list), exceptions_(std::uncaught_exceptions())
    {
        list_.BeginUpdate();
    }
    // EndUpdate can throw through Check or an OnChange handler; a destructor without
    // noexcept(false) would end the program there.
    ~TUpdateBracket() noexcept(false)
    {
        if (std::uncaught_exceptions() > exceptions_)
            list_.AbandonUpdate();
        else
            list_.EndUpdate();
    }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    T_CustomMru& list_;
    int exceptions_;
};

} // namespace

T_MruItem* T_MruList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw vcl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    return items_[static_cast<size_t>(index)].get();
}

int T_MruList::IndexOf(std::string_view value) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameMruValue(items_[i]->Value, value))
            return static_cast<int>(i);
    return -1;
}

void T_MruList::Insert(int index, std::unique_ptr<T_MruItem> item)
{
    // An index equal to Count is allowed and appends.
    if (index < 0 || index > Count())
        throw vcl::Exception("List index out of bounds (" + std::to_string(index) + ")");
    items_.insert(items_.begin() + index, std::move(item));
}

void T_MruList::Delete(int index)
{
    // Called only for its range check, which throws before anything is changed.
    Items(index);
    items_.erase(items_.begin() + index);
}

// newIndex is the position after the item has been taken out: in a, b, c, Move(2, 0) gives c, a,
// b.
void T_MruList::Move(int curIndex, int newIndex)
{
    Items(curIndex);
    Items(newIndex);
    std::unique_ptr<T_MruItem> item = std::move(items_[static_cast<size_t>(curIndex)]);
    items_.erase(items_.begin() + curIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
}

// Two values that both start with a slash are compared as file names; other pairs must match
// exactly.
bool SameMruValue(std::string_view a, std::string_view b)
{
    if (!a.empty() && !b.empty() && a.front() == '/' && b.front() == '/')
        return vcl::SameFileName(a, b);
    return a == b;
}

T_CustomMru::T_CustomMru() = default;

// AddItem stores each value as the hint of its menu item or action, so a click handler can get the
// value back from its sender. A null or other sender gives an empty string.
std::string HintOf(const vcl::TObject* sender)
{
    if (const auto* action = dynamic_cast<const vcl::TAction*>(sender))
        return action->Hint();
    if (const auto* item = dynamic_cast<const vcl::TMenuItem*>(sender))
        return item->Hint();
    return {};
}

T_CustomMru::~T_CustomMru()
{
    // The preceding list's OnChange holds a pointer to this list and must be dropped before this
    // list goes away.
    if (precedingMru_) {
        precedingMru_->OnChange = nullptr;
        precedingMru_->follower_ = nullptr;
    }
    if (follower_)
        follower_->precedingMru_ = nullptr;
}

int T_CustomMru::IndexOf(std::string_view value) const { return entries_.IndexOf(value); }

void T_CustomMru::UpdateFirstIndex()
{
    // Takes the entries to be the last items of the menu: with 10 items and 3 entries the first
    // one is at 7.
    SetFirstIndex(GetItemCount() - GetCount());
    Changed();
}

std::string T_CustomMru::GetText() const
{
    vcl::TStringList values;
    for (int i = 0; i < entries_.Count(); ++i)
        values.Add(entries_[i]->Value);
    return values.CommaText();
}

void T_CustomMru::SetPrecedingMru(T_CustomMru* other)
{
    if (precedingMru_) {
        precedingMru_->OnChange = nullptr;
        precedingMru_->follower_ = nullptr;
    }
    precedingMru_ = other;
    if (other) {
        // A list has one follower at most, so an earlier follower is cut loose. The preceding
        // list's OnChange is taken over by the chain, replacing a handler set before.
        if (other->follower_)
            other->follower_->precedingMru_ = nullptr;
        other->follower_ = this;
        other->OnChange = [this](vcl::TObject*) { UpdateFirstIndex(); };
    }
    Rebuild();
}

void T_CustomMru::SetText(std::string_view text)
{
    TUpdateBracket bracket(*this);
    Clear();
    vcl::TStringList records;
    records.SetCommaText(text);
    // Each addition goes to the front, so adding from the last record to the first keeps the
    // text's order. With MaxCount 2, a, b, c are added as c, b, a; c drops out and a, b remain.
    for (int i = records.Count() - 1; i >= 0; --i) {
        const std::string& record = records[i];
        if (Delimiter == '\0') {
            Add(record);
            continue;
        }
        vcl::TStringList fields;
        fields.SetDelimiter(Delimiter);
        fields.SetDelimitedText(record);
        // The first field becomes the caption, while the whole record is kept as the value.
        AddEx(fields.Count() > 0 ? fields[0] : std::string(), record);
    }
}

void T_CustomMru::SetMaxLength(int length)
{
    if (length <= 0 || length == maxLength_)
        return;
    maxLength_ = length;
    std::vector<std::string> values;
    for (int i = 0; i < entries_.Count(); ++i)
        values.push_back(entries_[i]->Value);
    Clear();
    for (auto value = values.rbegin(); value != values.rend(); ++value)
        Add(*value);
}

void T_CustomMru::SetMaxCount(int count)
{
    if (count <= 0 || count == maxCount_)
        return;
    TUpdateBracket bracket(*this);
    maxCount_ = count;
    // The entries beyond the new limit are the oldest, since they stand at the end.
    SetCount(count);
}

void T_CustomMru::SetFirstIndex(int index)
{
    if (index == firstIndex_)
        return;
    firstIndex_ = index;
    Check(GetItemCount() >= index);
    Changed();
}

void T_CustomMru::AddEx(std::string caption, const std::string& value)
{
    // Only the caption is shortened; the value stays whole for comparing and for the hint.
    if (maxLength_ > 0 && caption.size() > static_cast<size_t>(maxLength_))
        caption = vcl::PathCompactPathEx(caption, static_cast<size_t>(maxLength_));
    TUpdateBracket bracket(*this);
    AddItem(caption, value);
}

void T_CustomMru::Clear()
{
    if (GetCount() == 0)
        return;
    TUpdateBracket bracket(*this);
    SetCount(0);
}

void T_CustomMru::EndUpdate()
{
    // An end without a begin is ignored, and only the outermost end reports the change.
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

void T_CustomMru::Changed()
{
    if (updateCount_ != 0)
        return;
    Rebuild();
    if (OnChange) {
        // A copy is called because the handler may replace or clear OnChange while it runs, as
        // SetPrecedingMru does, which would destroy the function being executed.
        const vcl::TNotifyEvent handler = OnChange;
        handler(this);
    }
}

std::string T_CustomMru::ItemCaption(int index) const
{
    const std::string& caption = entries_[index]->Caption;
    if (!ShowAccelerators || Accelerators.empty())
        return caption;
    // The accelerators repeat when there are more entries than characters: with "123", index 0
    // turns a.txt into "&1 a.txt" and index 4 uses 4 % 3 = 1, so "&2".
    const char accelerator = Accelerators[static_cast<size_t>(index) % Accelerators.size()];
    return std::string("&") + accelerator + " " + caption;
}

void T_CustomMru::Check(bool condition)
{
    if (!condition)
        throw vcl::Exception("Assertion failure (_Mru)");
}

T_MenuMru::T_MenuMru(vcl::TMenuItem* parentItem) : parentItem_(parentItem)
{
    if (!parentItem_)
        return;
    // The search runs from the end, so the entries start behind the last separator: for Open, a
    // line and Exit, firstIndex_ becomes 2. Without a line it keeps its initial value.
    for (int i = parentItem_->Count() - 1; i >= 0; --i) {
        if (parentItem_->Items(i)->IsLine()) {
            firstIndex_ = i + 1;
            break;
        }
    }
}

void T_MenuMru::AddItem(const std::string& caption, const std::string& value)
{
    if (!parentItem_)
        return;
    const int found = AllowDuplicates ? -1 : IndexOf(value);
    if (found < 0) {
        TUpdateBracket bracket(*this);
        // Makes room before inserting: with a limit of 4 and 4 entries, the one at index 3 goes.
        SetCount(MaxCount() - 1);
        entries_.Insert(0, std::make_unique<T_MruItem>(T_MruItem{caption, value}));
        auto item = std::make_unique<vcl::TMenuItem>();
        item->SetAutoHotkeys(vcl::TMenuItemAutoFlag::maManual);
        item->SetGroupIndex(GroupIndex);
        item->SetRadioItem(GroupIndex != 0);
        item->SetHint(value);
        item->SetImageIndex(ImageIndex);
        item->OnClick = OnClick;
        parentItem_->Insert(firstIndex_, std::move(item));
    } else {
        entries_.Move(found, 0);
        *entries_[0] = T_MruItem{caption, value};
        // The existing menu item is moved along with its entry, so positions still match.
        parentItem_->Items(firstIndex_ + found)->SetMenuIndex(firstIndex_);
    }
    // All captions are set again, because the accelerator depends on the position and each
    // addition can shift the others.
    for (int i = 0; i < entries_.Count(); ++i) {
        vcl::TMenuItem* item = parentItem_->Items(firstIndex_ + i);
        item->SetCaption(ItemCaption(i));
        item->SetHint(entries_[i]->Value);
    }
}

void T_MenuMru::SetCount(int count)
{
    count = std::max(count, 0);
    if (count == GetCount())
        return;
    // Deleting from the end keeps the positions of the items still to be deleted: with firstIndex_
    // 2, going from 4 entries to 2 removes menu positions 5 and 4.
    for (int i = GetCount() - 1; i >= count; --i) {
        if (parentItem_)
            parentItem_->Delete(firstIndex_ + i);
        entries_.Delete(i);
    }
    Changed();
}

void T_MenuMru::Rebuild()
{
    // With the entries at the very top there is nothing to separate them from.
    if (!parentItem_ || firstIndex_ == 0)
        return;
    Check(GetItemCount() >= firstIndex_);
    const bool separated = parentItem_->Items(firstIndex_ - 1)->IsLine();
    if (GetCount() > 0 && !separated) {
        parentItem_->Insert(firstIndex_, std::make_unique<vcl::TMenuItem>("-"));
        // Raised before Changed, which runs Rebuild again: with firstIndex_ 3 the line goes in at
        // 3 and the entries start at 4, so the second pass finds the line at 3 and stops.
        ++firstIndex_;
        Changed();
    } else if (GetCount() == 0 && separated) {
        // An empty list takes its separator away too, and firstIndex_ steps back to where the line
        // stood.
        parentItem_->Delete(firstIndex_ - 1);
        --firstIndex_;
        Changed();
    }
}

int T_MenuMru::GetItemCount() const { return parentItem_ ? parentItem_->Count() : 0; }

T_ActionMru::T_ActionMru(vcl::TActionClient* actionClient) : actionClient_(actionClient)
{
    if (!actionClient_)
        return;
    const vcl::TActionClients& items = actionClient_->Items();
    for (int i = items.Count() - 1; i >= 0; --i) {
        // Here a caption of "-" marks the separator.
        if (items[i]->Caption() == "-") {
            firstIndex_ = i + 1;
            break;
        }
    }
}

T_ActionMru::~T_ActionMru() = default;

void T_ActionMru::AddItem(const std::string& caption, const std::string& value)
{
    if (!actionClient_)
        return;
    vcl::TActionClients& items = actionClient_->Items();
    Check(items.Count() >= firstIndex_);
    const int found = AllowDuplicates ? -1 : IndexOf(value);
    if (found < 0) {
        TUpdateBracket bracket(*this);
        SetCount(MaxCount() - 1);
        entries_.Insert(0, std::make_unique<T_MruItem>(T_MruItem{caption, value}));
        items.Insert(firstIndex_);
        // The new action goes to the end of actionList_ although its entry is first; the loop
        // below pairs them up again.
        vcl::TAction* action = actionList_.Add();
        action->SetImageIndex(ImageIndex);
        action->OnExecute = OnClick;
        action->OnUpdate = OnUpdate;
    } else {
        entries_.Move(found, 0);
        *entries_[0] = T_MruItem{caption, value};
        items[firstIndex_ + found]->SetIndex(firstIndex_);
    }
    for (int i = 0; i < entries_.Count(); ++i) {
        vcl::TAction* action = actionList_.Actions(i);
        // Item i gets action i after each addition, so an action isn't tied to one value. After
        // adding a to a list holding b, action 0 shows a and the new action 1 shows b.
        items[firstIndex_ + i]->SetAction(action);
        action->SetCaption(ItemCaption(i));
        action->SetGroupIndex(GroupIndex);
        action->SetHint(entries_[i]->Value);
    }
}

void T_ActionMru::SetCount(int count)
{
    count = std::max(count, 0);
    if (count == GetCount() || !actionClient_)
        return;
    TUpdateBracket bracket(*this);
    vcl::TActionClients& items = actionClient_->Items();
    for (int i = GetCount() - 1; i >= count; --i) {
        vcl::TActionClient* item = items[firstIndex_ + i];
        vcl::TAction* action = item->Action();
        // The item lets go of its action before either is destroyed, so it never points to a dead
        // one. As item i holds action i, the actions left over still match the remaining entries.
        item->SetAction(nullptr);
        items.Delete(firstIndex_ + i);
        if (action)
            actionList_.Extract(action).reset();
        entries_.Delete(i);
    }
    Changed();
}

void T_ActionMru::Rebuild()
{
    if (!actionClient_ || firstIndex_ == 0)
        return;
    Check(GetItemCount() >= firstIndex_);
    vcl::TActionClients& items = actionClient_->Items();
    const bool separated = items[firstIndex_ - 1]->Caption() == "-";
    if (GetCount() > 0 && !separated) {
        // Same rule as in T_MenuMru::Rebuild: the line stands directly before the entries and only
        // while there are some, and firstIndex_ is corrected before Changed comes back here.
        items.Insert(firstIndex_)->SetCaption("-");
        ++firstIndex_;
        Changed();
    } else if (GetCount() == 0 && separated) {
        items.Delete(firstIndex_ - 1);
        --firstIndex_;
        Changed();
    }
}

int T_ActionMru::GetItemCount() const { return actionClient_ ? actionClient_->Items().Count() : 0; }

} // namespace orrelin
