/*
 * Reads the clipboard for pastes and keeps track of which types it offers. A read first looks for
 * a live hold of the same mode, then asks another program through a selection reader, and falls
 * back on the toolkit's data when that reports Failed. What another program hands over is copied
 * into a snapshot owned by the result. The format watch goes stale at a clipboard change; the next
 * query then starts a detached thread, whose answer a later query picks up. The innermost hold,
 * the unread handler and the watch live in function-local statics shared by the functions here.
 */
#include "platform/vcl/Clipboard.h"

#include "platform/win/Codepage932.h"
#include "platform/win/SelectionReader.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>

#include <algorithm>
#include <mutex>
#include <thread>

namespace vcl {

using namespace win::literals;

namespace {

// How long a read in the background waits for the program that holds the clipboard.
constexpr std::chrono::milliseconds kBackgroundBound{3000};

const QString kText = QStringLiteral("text/plain");
const QString kImage = QStringLiteral("application/x-qt-image");

// The X targets that carry text, the best first: how each is decoded is Utf8TextOf's.
constexpr const char* kTextTargets[] = {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING"};

// TEXT and COMPOUND_TEXT count as text on offer, but they are not in kTextTargets, so
// BestTextTarget does not pick them and Utf8TextOf has no branch for them.
bool IsTextTarget(const std::string& target)
{
    for (const char* name : kTextTargets)
        if (target == name)
            return true;
    return target == "TEXT" || target == "COMPOUND_TEXT";
}

// A copy of what another program offers: its types as the toolkit names them, the data of those
// read. A type offered but not read has no data: nothing is ever asked of its program later.
class TSnapshot final : public QMimeData {
public:
    // The base class would list just the types given data with setData; answering from `offered`
    // also shows a paste the types that were offered but not fetched.
    QStringList formats() const override { return offered; }
    bool hasFormat(const QString& type) const override { return offered.contains(type); }

    QStringList offered;
};

// The toolkit's names of the types behind X targets: the text targets are text/plain, a target
// named as a MIME type is that type, any picture also makes the toolkit's picture type.
QStringList OfferedTypes(const std::vector<std::string>& targets)
{
    // Types keep the order of their first appearance and are listed once. For example UTF8_STRING,
    // STRING, TARGETS and image/png give text/plain, image/png and the toolkit's picture type;
    // TARGETS is dropped because it is no text target and has no slash.
    QStringList types;
    const auto add = [&types](const QString& type) {
        if (!types.contains(type))
            types.append(type);
    };
    for (const std::string& target : targets) {
        if (IsTextTarget(target)) {
            add(kText);
        } else if (target.find('/') != std::string::npos) {
            const QString type = QString::fromStdString(target);
            add(type);
            if (type.startsWith(QLatin1String("image/")))
                add(kImage);
        }
    }
    return types;
}

std::string BestTextTarget(const std::vector<std::string>& offered)
{
    // The preference list is the outer loop, so the order in which the other program lists its
    // targets does not matter. The result is empty when none of the four is offered.
    for (const char* name : kTextTargets)
        for (const std::string& target : offered)
            if (target == name)
                return target;
    return {};
}

// Text in UTF-8, as the toolkit reads each target: STRING is Latin-1.
QByteArray Utf8TextOf(const std::string& target, const std::string& bytes)
{
    const QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // A STRING byte E9 becomes the two bytes C3 A9; the bytes of other targets are passed on as
    // they came.
    if (target == "STRING")
        return QString::fromLatin1(data).toUtf8();
    return data;
}

std::string SelectionName(QClipboard::Mode mode) { return mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD"; }

// Null when this program owns the selection; callers also cope with a null from
// CreateSelectionReader and then turn to the toolkit.
std::unique_ptr<win::TSelectionReader> ForeignReader(QClipboard::Mode mode)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool own = mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    if (own)
        return nullptr;
    return win::CreateSelectionReader(QGuiApplication::platformName().toStdString(), qEnvironmentVariable("DISPLAY").toStdString());
}

// The innermost live hold, or null. Outer holds are reached through outer_, and the reference lets
// the constructor and destructor of TClipboardHold relink the chain.
TClipboardHold*& CurrentHold()
{
    static TClipboardHold* hold = nullptr;
    return hold;
}

std::function<void(const std::string&)>& UnreadHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

// What the clipboard offers, learnt without waiting: at each change a read in the background
// asks the program that holds it, and the answer is taken up when next asked for.
class TFormatWatch : public QObject {
public:
    static TFormatWatch& Instance()
    {
        // The watch is a child of the application object and dies with it; QPointer then reads as
        // null, so a later application gets a new watch instead of a dangling pointer.
        static QPointer<TFormatWatch> watch;
        if (!watch)
            watch = new TFormatWatch(QGuiApplication::instance());
        return *watch;
    }

    // Nullopt means not known yet. If the background read ended without an answer, that stays the
    // result until the clipboard changes or a paste reports through Learnt; the silent program is
    // not asked again at each call.
    std::optional<QStringList> Formats()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!ForeignReader(QClipboard::Clipboard)) {
            const QMimeData* data = clipboard->mimeData();
            QStringList formats = data ? data->formats() : QStringList();
            if (data && data->text().isEmpty())
                formats.removeAll(kText);
            return formats;
        }
        // The flag starts out true, so the first query of a foreign clipboard starts a read as
        // well. The old answer is dropped at once because it describes contents that are gone.
        if (stale_) {
            stale_ = false;
            known_.reset();
            Start();
        }
        if (pending_) {
            const std::lock_guard<std::mutex> lock(pending_->mutex);
            if (pending_->done) {
                known_ = pending_->formats;
                pending_.reset();
            }
        }
        return known_;
    }

    // A paste read the targets itself.
    void Learnt(const QStringList& formats)
    {
        // A change has been signalled that Formats has not handled; it will start its own read, so
        // this answer is not kept.
        if (stale_)
            return;
        // Letting go of the pending read keeps a slower background answer from replacing what the
        // paste found. The thread still owns its share and can finish writing there.
        pending_.reset();
        known_ = formats;
    }

private:
    // Shared by the watch and one background thread; the mutex guards `done` and `formats`.
    // Formats without a value after `done` means that the read got no answer.
    struct TPending {
        std::mutex mutex;
        bool done = false;
        std::optional<QStringList> formats;
    };

    explicit TFormatWatch(QObject* parent) : QObject(parent)
    {
        // The signal just marks the knowledge stale, so a burst of changes costs one read at the
        // next query. Changes of the primary selection are ignored.
        connect(QGuiApplication::clipboard(), &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                stale_ = true;
        });
    }

    void Start()
    {
        auto pending = std::make_shared<TPending>();
        pending_ = pending;
        // The platform and display names are fetched here, on the calling thread, and go to the
        // new thread as copies.
        const std::string platform = QGuiApplication::platformName().toStdString();
        const std::string display = qEnvironmentVariable("DISPLAY").toStdString();
        // The thread holds only what it shares with the watch, which may be gone when it ends.
        std::thread([pending, platform, display] {
            std::optional<QStringList> formats;
            if (const auto reader = win::CreateSelectionReader(platform, display)) {
                // No chooser is passed, since the list of targets is all that is used here.
                const win::TSelectionContents contents = reader->Read("CLIPBOARD", nullptr, kBackgroundBound, kBackgroundBound);
                if (contents.Outcome == win::TSelectionContents::TStatus::Read)
                    formats = OfferedTypes(contents.Targets);
                else if (contents.Outcome == win::TSelectionContents::TStatus::NoOwner)
                    formats = QStringList();
            }
            const std::lock_guard<std::mutex> lock(pending->mutex);
            pending->formats = std::move(formats);
            pending->done = true;
        }).detach();
    }

    bool stale_ = true;
    std::optional<QStringList> known_;
    std::shared_ptr<TPending> pending_;
};

} // namespace

// Starts with an empty object of its own, so that Mime() has something to refer to even when
// nothing was read.
TClipboardContents::TClipboardContents() : own_(std::make_unique<QMimeData>()), mime_(own_.get()) {}
// Moving own_ does not move the object it points to, so the copied mime_ stays right in the
// target. These members are defined here because the header has just a forward declaration of
// QMimeData.
TClipboardContents::TClipboardContents(TClipboardContents&&) noexcept = default;
TClipboardContents& TClipboardContents::operator=(TClipboardContents&&) noexcept = default;
TClipboardContents::~TClipboardContents() = default;

std::unique_ptr<QMimeData> TClipboardContents::TakeCopy()
{
    std::unique_ptr<QMimeData> copy;
    // An object owned here is handed over whole. Data belonging to a hold or to the toolkit is
    // copied type by type, as it is not ours to give away.
    if (own_ && mime_ == own_.get()) {
        copy = std::move(own_);
    } else {
        copy = std::make_unique<QMimeData>();
        for (const QString& format : mime_->formats())
            copy->setData(format, mime_->data(format));
    }
    own_ = std::make_unique<QMimeData>();
    mime_ = own_.get();
    return copy;
}

TClipboardContents ReadClipboard(const QStringList& wanted, QClipboard::Mode mode)
{
    TClipboardContents result;
    // The nearest hold of the same mode wins and `wanted` is ignored. The result points into that
    // hold's contents, so it must not outlive the hold.
    for (const TClipboardHold* hold = CurrentHold(); hold; hold = hold->outer_) {
        if (hold->mode_ == mode) {
            result.read_ = hold->Contents().Read();
            result.copied_ = hold->Contents().Copied();
            result.mime_ = &hold->Contents().Mime();
            return result;
        }
    }
    const std::unique_ptr<win::TSelectionReader> reader = ForeignReader(mode);
    const auto chooser = [&wanted](const std::vector<std::string>& offered) {
        std::vector<std::string> targets;
        for (const QString& type : wanted) {
            // Text is asked for under the best target on offer; other types must be offered under
            // exactly their own name, or they are left out of the request.
            const std::string target = type == kText ? BestTextTarget(offered) : type.toStdString();
            if (!target.empty() && std::find(offered.begin(), offered.end(), target) != offered.end())
                targets.push_back(target);
        }
        return targets;
    };
    const win::TSelectionContents contents =
        reader ? reader->Read(SelectionName(mode), chooser, kClipboardBound, kClipboardLimit) : win::TSelectionContents{};
    using TStatus = win::TSelectionContents::TStatus;
    if (contents.Outcome == TStatus::Failed) {
        // Our own data, or a platform whose clipboard only the toolkit reads.
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode))
            result.mime_ = data;
        return result;
    }
    if (contents.Outcome == TStatus::OwnerSilent) {
        result.read_ = false;
        if (UnreadHandler())
            UnreadHandler()(ClipboardUnreadText());
        return result;
    }
    // A clipboard without an owner also arrives here and is reported as read.
    auto snapshot = std::make_unique<TSnapshot>();
    snapshot->offered = OfferedTypes(contents.Targets);
    for (const auto& [target, bytes] : contents.Data) {
        if (IsTextTarget(target))
            snapshot->setData(kText, Utf8TextOf(target, bytes));
        else
            snapshot->setData(QString::fromStdString(target), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
    // The watch follows the clipboard alone, so a read of the primary selection must not feed it.
    if (mode == QClipboard::Clipboard)
        TFormatWatch::Instance().Learnt(snapshot->offered);
    result.copied_ = true;
    // The pointer has to be taken before the move, which leaves `snapshot` null.
    result.mime_ = snapshot.get();
    result.own_ = std::move(snapshot);
    return result;
}

// Does not look at holds. It fetches one text target, the best, and the other targets that are
// named like MIME types.
TClipboardContents ReadWholeClipboard()
{
    TClipboardContents result;
    const std::unique_ptr<win::TSelectionReader> reader = ForeignReader(QClipboard::Clipboard);
    const win::TSelectionContents contents =
        reader ? reader->Read("CLIPBOARD",
                              [](const std::vector<std::string>& offered) {
                                  std::vector<std::string> targets;
                                  if (const std::string text = BestTextTarget(offered); !text.empty())
                                      targets.push_back(text);
                                  for (const std::string& target : offered)
                                      if (target.find('/') != std::string::npos && !IsTextTarget(target))
                                          targets.push_back(target);
                                  return targets;
                              },
                              kClipboardBound, kClipboardLimit)
               : win::TSelectionContents{};
    using TStatus = win::TSelectionContents::TStatus;
    auto copy = std::make_unique<TSnapshot>();
    if (contents.Outcome == TStatus::Failed) {
        // Copied rather than pointed to, since the result must survive the next change of the
        // clipboard.
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
            for (const QString& format : data->formats())
                copy->setData(format, data->data(format));
        // The base version is called by name: the override would return `offered` itself, which is
        // still empty here.
        copy->offered = copy->QMimeData::formats();
    } else if (contents.Outcome == TStatus::OwnerSilent) {
        result.read_ = false;
        if (UnreadHandler())
            UnreadHandler()(ClipboardUnreadText());
        return result;
    } else {
        for (const auto& [target, bytes] : contents.Data) {
            const QString type = IsTextTarget(target) ? kText : QString::fromStdString(target);
            copy->setData(type, IsTextTarget(target) ? Utf8TextOf(target, bytes)
                                                     : QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
            // Lists a type only when its data came, so what is put back later offers nothing that
            // it cannot deliver.
            copy->offered.append(type);
        }
        result.copied_ = true;
    }
    result.mime_ = copy.get();
    result.own_ = std::move(copy);
    return result;
}

// The read runs before this hold joins the chain, so a hold nested in one of the same mode reuses
// the outer one's contents and asks nobody.
TClipboardHold::TClipboardHold(const QStringList& wanted, QClipboard::Mode mode)
    : contents_(ReadClipboard(wanted, mode)), mode_(mode), outer_(CurrentHold())
{
    CurrentHold() = this;
}

// Holds must end in the reverse order of their creation, as scoped objects do; otherwise the chain
// would point to a dead hold.
TClipboardHold::~TClipboardHold() { CurrentHold() = outer_; }

std::optional<QStringList> ClipboardFormats() { return TFormatWatch::Instance().Formats(); }

// There is one handler at a time: a new one replaces the last, and the end of either object leaves
// none.
TClipboardUnreadHandler::TClipboardUnreadHandler(std::function<void(const std::string& message)> handler)
{
    UnreadHandler() = std::move(handler);
}

TClipboardUnreadHandler::~TClipboardUnreadHandler() { UnreadHandler() = nullptr; }

std::string ClipboardUnreadText()
{
    return "クリップボードを読めませんでした（クリップボードの内容を持つプログラムが応答しません）。"_sj;
}

} // namespace vcl
