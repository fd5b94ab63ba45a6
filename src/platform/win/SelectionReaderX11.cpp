// Reading an X selection as ICCCM describes it, over a connection of our own: ConvertSelection
// puts the owner's answer into a property of a window of ours, and SelectionNotify says it is
// there; data too large for one property comes in pieces (INCR), each announced by a property
// change. Every wait for the owner watches the bound, and the whole read the limit: whatever the
// owner does, the read ends by then. Each read opens its own connection, so that an answer that
// comes after the read gave up reaches nobody.

#include "platform/win/SelectionReader.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace win {

namespace {

using TSteadyClock = std::chrono::steady_clock;

// A reply or event of the library, freed with the memory functions it was made with.
template <class T>
using TXcbPtr = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
TXcbPtr<T> Owned(T* p)
{
    // unique_ptr skips its deleter for a null pointer, so a missing reply can be wrapped and then
    // tested like any other.
    return TXcbPtr<T>(p, &std::free);
}

// One connection with one window that is never mapped, used for a single read. Callers check
// Usable first, then fetch atoms, call Prepare, and only then Convert, once for each target and
// one at a time, because the conversions share the same property.
class TSelectionTransfer {
public:
    TSelectionTransfer(const std::string& display, std::chrono::milliseconds bound, TSteadyClock::time_point limit)
        : bound_(bound), limit_(limit)
    {
        int screenNumber = 0;
        // xcb_connect returns an object even when it fails, with the error recorded inside. So the
        // error is asked for rather than a null pointer, and the destructor disconnects on each
        // path.
        connection_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
        if (xcb_connection_has_error(connection_))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // Steps to the screen that the display name selects; `rem` reaches 0 when the server has
        // fewer screens than that, and the object then stays unusable.
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
            xcb_screen_next(&screens);
        if (screens.rem == 0)
            return;
        window_ = xcb_generate_id(connection_);
        // Without this mask the server would not report property changes, and a transfer in pieces
        // would wait until the bound passes. SelectionNotify needs no mask.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        usable_ = true;
    }
    ~TSelectionTransfer() { xcb_disconnect(connection_); }
    TSelectionTransfer(const TSelectionTransfer&) = delete;
    TSelectionTransfer& operator=(const TSelectionTransfer&) = delete;

    bool Usable() const { return usable_ && !xcb_connection_has_error(connection_); }

    std::vector<xcb_atom_t> Atoms(const std::vector<std::string>& names)
    {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        // Sends all the requests before reading a reply, so the names cost about one round trip
        // together instead of one each.
        for (const std::string& name : names)
            cookies.push_back(xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()));
        std::vector<xcb_atom_t> atoms;
        for (const xcb_intern_atom_cookie_t cookie : cookies) {
            const auto reply = Owned(xcb_intern_atom_reply(connection_, cookie, nullptr));
            // A failed lookup still takes its place, since callers find the atoms by the position
            // of their names.
            atoms.push_back(reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE));
        }
        return atoms;
    }

    std::vector<std::string> Names(const std::vector<xcb_atom_t>& atoms)
    {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (const xcb_atom_t atom : atoms)
            cookies.push_back(xcb_get_atom_name(connection_, atom));
        std::vector<std::string> names;
        for (const xcb_get_atom_name_cookie_t cookie : cookies) {
            const auto reply = Owned(xcb_get_atom_name_reply(connection_, cookie, nullptr));
            // The name in the reply has no terminating zero, hence the explicit length. A failed
            // lookup gives an empty string, which keeps the result parallel to `atoms`; Read
            // indexes both lists with the same number.
            names.push_back(reply ? std::string(xcb_get_atom_name_name(reply.get()),
                                                static_cast<size_t>(xcb_get_atom_name_name_length(reply.get())))
                                  : std::string());
        }
        return names;
    }

    bool HasOwner(xcb_atom_t selection)
    {
        const auto reply = Owned(
            xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection), nullptr));
        return reply && reply->owner != XCB_NONE;
    }

    // Sets the atoms that Convert uses for each request; until then they are all XCB_ATOM_NONE.
    void Prepare(xcb_atom_t selection, xcb_atom_t property, xcb_atom_t incr)
    {
        selection_ = selection;
        property_ = property;
        incr_ = incr;
    }

    enum class TResult { Data, Refused, Silent };

    // Asks for `target` and reads the answer into `out`.
    TResult Convert(xcb_atom_t target, std::string& out)
    {
        // Clears what an earlier conversion may have left, so that only the new answer can be
        // read. The flush below matters too: requests wait in a buffer of the library, and WaitFor
        // does not send them.
        xcb_delete_property(connection_, window_, property_);
        xcb_convert_selection(connection_, window_, selection_, target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const auto notice = WaitFor([&](const xcb_generic_event_t& e) {
            // The top bit marks an event sent by another client, which is how an owner delivers
            // SelectionNotify (31 arrives as 159). Without the mask the answer would not be
            // recognised.
            if ((e.response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                return false;
            const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
            return n.requestor == window_ && n.selection == selection_ && n.target == target;
        });
        if (!notice)
            return TResult::Silent;
        // An owner that cannot convert to the target still answers, but names no property.
        if (reinterpret_cast<const xcb_selection_notify_event_t*>(notice.get())->property == XCB_NONE)
            return TResult::Refused;
        xcb_atom_t type = XCB_ATOM_NONE;
        // Deleting the property as it is read tells an owner sending in pieces to send the next.
        if (!TakeProperty(out, type))
            return TResult::Refused;
        if (type != incr_)
            return TResult::Data;
        // The property of type INCR holds only a size estimate, not data. Its own change event
        // came before SelectionNotify and was dropped by the first wait, so it is not taken for a
        // piece.
        out.clear();
        // Each round waits with a fresh bound, though never past the limit. An empty piece ends
        // the transfer: pieces of 3, 2 and 0 bytes give 5 bytes of data.
        for (;;) {
            const auto change = WaitFor([&](const xcb_generic_event_t& e) {
                if ((e.response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto& n = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                // Each TakeProperty deletes the property and so causes a change event of its own;
                // checking for a new value leaves those out.
                return n.window == window_ && n.atom == property_ && n.state == XCB_PROPERTY_NEW_VALUE;
            });
            if (!change)
                return TResult::Silent;
            std::string piece;
            if (!TakeProperty(piece, type))
                return TResult::Refused;
            if (piece.empty())
                return TResult::Data;
            out += piece;
        }
    }

private:
    // Reads the whole property and has the server delete it in the same request. The length counts
    // units of four bytes, so 0x1FFFFFFF allows 2147483644 bytes, just under what an int can hold.
    // False means that no reply came.
    bool TakeProperty(std::string& out, xcb_atom_t& type)
    {
        const auto reply = Owned(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 1, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF),
            nullptr));
        if (!reply)
            return false;
        type = reply->type;
        const int length = xcb_get_property_value_length(reply.get());
        out.assign(static_cast<const char*>(xcb_get_property_value(reply.get())), static_cast<size_t>(std::max(length, 0)));
        return true;
    }

    // The first event `wanted` takes, or nullptr when the bound or the limit passes (or the
    // connection breaks) before it comes. Other events are dropped: the window is ours alone.
    template <class Wanted>
    TXcbPtr<xcb_generic_event_t> WaitFor(const Wanted& wanted)
    {
        // The nearer end wins: with a bound of 500 ms and 200 ms left of the whole read, this wait
        // lasts 200 ms.
        const TSteadyClock::time_point deadline = std::min(TSteadyClock::now() + bound_, limit_);
        for (;;) {
            // The library may already have queued events while it read a reply. They must be taken
            // before poll, which watches only the socket and would sleep although the answer is
            // here.
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                auto owned = Owned(event);
                if (wanted(*event))
                    return owned;
            }
            // A broken connection keeps its socket ready, so going on would spin through poll
            // until the deadline.
            if (xcb_connection_has_error(connection_))
                return Owned<xcb_generic_event_t>(nullptr);
            // Rounds up, so that a remaining 0.4 ms becomes 1 and not 0, which would end the wait
            // early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TSteadyClock::now()).count();
            if (left <= 0)
                return Owned<xcb_generic_event_t>(nullptr);
            // The result of poll is not needed: after data, a timeout or a signal, the loop looks
            // at the queue and the clock again.
            pollfd watch{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&watch, 1, static_cast<int>(left));
        }
    }

    // Owned; closing it also makes the server destroy the window and its property.
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    // A duration that starts anew with each wait, while `limit_` is a fixed point in time shared
    // by all waits of the read.
    std::chrono::milliseconds bound_;
    TSteadyClock::time_point limit_;
    // Set only once the window has been requested, so a constructor that returned early leaves it
    // false.
    bool usable_ = false;
};

// Keeps nothing but the display name between reads; the connection, window and atoms live in a
// TSelectionTransfer local to Read.
class TX11SelectionReader final : public TSelectionReader {
public:
    explicit TX11SelectionReader(std::string display) : display_(std::move(display)) {}

    TSelectionContents Read(std::string_view selection, const TSelectionChooser& choose,
                            std::chrono::milliseconds bound, std::chrono::milliseconds limit) override
    {
        using TStatus = TSelectionContents::TStatus;
        TSelectionContents contents;
        TSelectionTransfer transfer(display_, bound, TSteadyClock::now() + limit);
        if (!transfer.Usable())
            return contents;
        // The order is fixed, as the atoms are used by index below: selection, TARGETS, INCR, and
        // the property that receives the answers.
        const std::vector<xcb_atom_t> atoms =
            transfer.Atoms({std::string(selection), "TARGETS", "INCR", "ORRELIN_SELECTION"});
        if (atoms[0] == XCB_ATOM_NONE || atoms[1] == XCB_ATOM_NONE)
            return contents;
        // Asked first because the server itself answers a conversion without an owner by a
        // refusal, which would look like an owner that offers nothing.
        if (!transfer.HasOwner(atoms[0])) {
            contents.Outcome = TStatus::NoOwner;
            return contents;
        }
        transfer.Prepare(atoms[0], atoms[3], atoms[2]);
        std::string bytes;
        switch (transfer.Convert(atoms[1], bytes)) {
        case TSelectionTransfer::TResult::Silent: contents.Outcome = TStatus::OwnerSilent; return contents;
        // An owner that refuses TARGETS did answer, so the read counts as done, with no targets.
        case TSelectionTransfer::TResult::Refused: contents.Outcome = TStatus::Read; return contents;
        case TSelectionTransfer::TResult::Data: break;
        }
        // The answer is an array of 32-bit atoms. The division drops an incomplete one at the end:
        // 10 bytes give 2 atoms.
        std::vector<xcb_atom_t> offered(bytes.size() / sizeof(xcb_atom_t));
        std::memcpy(offered.data(), bytes.data(), offered.size() * sizeof(xcb_atom_t));
        contents.Targets = transfer.Names(offered);
        contents.Outcome = TStatus::Read;
        // Calling an empty std::function would throw; without a chooser the result holds just the
        // targets.
        for (const std::string& name : choose ? choose(contents.Targets) : std::vector<std::string>{}) {
            xcb_atom_t target = XCB_ATOM_NONE;
            for (size_t i = 0; i < offered.size(); ++i)
                if (contents.Targets[i] == name)
                    target = offered[i];
            // A name the owner did not offer is passed over without a request.
            if (target == XCB_ATOM_NONE)
                continue;
            std::string data;
            const TSelectionTransfer::TResult result = transfer.Convert(target, data);
            // Silence ends the read, but the targets and the data read so far stay in the result.
            // A refusal only leaves that name out of `Data`.
            if (result == TSelectionTransfer::TResult::Silent) {
                contents.Outcome = TStatus::OwnerSilent;
                return contents;
            }
            if (result == TSelectionTransfer::TResult::Data)
                contents.Data[name] = std::move(data);
        }
        return contents;
    }

private:
    std::string display_;
};

} // namespace

std::unique_ptr<TSelectionReader> CreateSelectionReader(std::string_view platformName, std::string displayName)
{
    // No display is contacted here, so a reader comes back even when the display cannot be
    // reached; Read then reports Failed.
    if (platformName != "xcb")
        return nullptr;
    return std::make_unique<TX11SelectionReader>(std::move(displayName));
}

} // namespace win
