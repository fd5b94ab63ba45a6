#pragma once
// Another program that holds the clipboard, as far as the X server can tell: a client of its own
// (a connection and a window of its own, served on a thread of its own) that takes a selection
// and answers requests for it as a test wants: at once, after a delay, or never, like a program
// that is busy or gone quiet. Data larger than a piece goes in pieces (INCR), as large data does
// between real programs.
//
//     testsupport::XSelectionOwner owner;
//     ASSERT_TRUE(owner.Own({{"UTF8_STRING", "text"}}, testsupport::XSelectionOwner::TMode::Silent));

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class XSelectionOwner {
public:
    enum class TMode { Answer, Delay, Silent };

    // Pieces of this many bytes go one by one; more data than one piece comes as INCR.
    static constexpr size_t kPiece = 64 * 1024;

    explicit XSelectionOwner(std::string selection = "CLIPBOARD") : selectionName_(std::move(selection)) {}
    ~XSelectionOwner() { Release(); }
    XSelectionOwner(const XSelectionOwner&) = delete;
    XSelectionOwner& operator=(const XSelectionOwner&) = delete;

    // Takes the selection, offering `data` (target names and their bytes), and answers each
    // request as `mode` says (TMode::Delay: after `delay`, and each further piece of a large
    // transfer after `delay` too). False when no X display was reached.
    bool Own(std::map<std::string, std::string> data, TMode mode, std::chrono::milliseconds delay = {})
    {
        Release();
        data_ = std::move(data);
        mode_ = mode;
        delay_ = delay;
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        selection_ = Atom(selectionName_);
        targets_ = Atom("TARGETS");
        incr_ = Atom("INCR");
        for (const auto& [name, bytes] : data_)
            atoms_[Atom(name)] = name;
        xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
        const auto owner = Reply(xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr));
        if (!owner || owner->owner != window_)
            return false;
        stop_ = false;
        thread_ = std::thread([this] { Serve(); });
        return true;
    }

    // Gives the selection up as a program that ends does: its connection goes.
    void Release()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (connection_)
            xcb_disconnect(connection_);
        connection_ = nullptr;
    }

    // Requests that came in, TARGETS included.
    int Requests() const { return requests_.load(); }

private:
    template <class T>
    static std::unique_ptr<T, decltype(&std::free)> Reply(T* reply)
    {
        return std::unique_ptr<T, decltype(&std::free)>(reply, &std::free);
    }

    xcb_atom_t Atom(const std::string& name)
    {
        const auto reply = Reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.data()), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // A transfer in pieces under way: the requestor's property, the data and how far it went.
    struct TIncr {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::string data;
        size_t sent = 0;
        bool done = false;
    };

    void Serve()
    {
        const int fd = xcb_get_file_descriptor(connection_);
        while (!stop_) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                Handle(*event);
                std::free(event);
            }
            if (xcb_connection_has_error(connection_))
                return;
            pollfd watch{fd, POLLIN, 0};
            ::poll(&watch, 1, 20);
        }
    }

    void Handle(const xcb_generic_event_t& event)
    {
        const int type = event.response_type & 0x7F;
        if (type == XCB_SELECTION_REQUEST) {
            ++requests_;
            if (mode_ == TMode::Silent)
                return;
            if (mode_ == TMode::Delay)
                std::this_thread::sleep_for(delay_);
            Answer(reinterpret_cast<const xcb_selection_request_event_t&>(event));
        } else if (type == XCB_PROPERTY_NOTIFY) {
            const auto& notice = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (notice.state != XCB_PROPERTY_DELETE)
                return;
            for (TIncr& incr : incrs_) {
                if (incr.done || incr.requestor != notice.window || incr.property != notice.atom)
                    continue;
                if (mode_ == TMode::Delay)
                    std::this_thread::sleep_for(delay_);
                NextPiece(incr);
            }
            incrs_.erase(std::remove_if(incrs_.begin(), incrs_.end(), [](const TIncr& i) { return i.done; }), incrs_.end());
        }
    }

    void Answer(const xcb_selection_request_event_t& request)
    {
        xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
        if (request.target == targets_) {
            std::vector<xcb_atom_t> offered{targets_};
            for (const auto& [atom, name] : atoms_)
                offered.push_back(atom);
            xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(offered.size()), offered.data());
        } else if (const auto found = atoms_.find(request.target); found != atoms_.end()) {
            const std::string& bytes = data_[found->second];
            if (bytes.size() > kPiece) {
                const uint32_t size = static_cast<uint32_t>(bytes.size());
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(connection_, request.requestor, XCB_CW_EVENT_MASK, &events);
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
                incrs_.push_back({request.requestor, property, request.target, bytes});
            } else {
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                                    static_cast<uint32_t>(bytes.size()), bytes.data());
            }
        } else {
            property = XCB_NONE;
        }
        xcb_selection_notify_event_t notice{};
        notice.response_type = XCB_SELECTION_NOTIFY;
        notice.time = request.time;
        notice.requestor = request.requestor;
        notice.selection = request.selection;
        notice.target = request.target;
        notice.property = property;
        xcb_send_event(connection_, 0, request.requestor, 0, reinterpret_cast<const char*>(&notice));
        xcb_flush(connection_);
    }

    void NextPiece(TIncr& incr)
    {
        const size_t length = std::min(kPiece, incr.data.size() - incr.sent);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, incr.requestor, incr.property, incr.type, 8,
                            static_cast<uint32_t>(length), incr.data.data() + incr.sent);
        incr.sent += length;
        incr.done = length == 0;
        xcb_flush(connection_);
    }

    std::string selectionName_;
    std::map<std::string, std::string> data_;
    std::map<xcb_atom_t, std::string> atoms_;
    TMode mode_ = TMode::Answer;
    std::chrono::milliseconds delay_{};
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    xcb_atom_t targets_ = XCB_ATOM_NONE;
    xcb_atom_t incr_ = XCB_ATOM_NONE;
    std::vector<TIncr> incrs_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
};

} // namespace testsupport
