#pragma once
// Reading what another program holds on the clipboard (GetClipboardData), with a bound on the wait
// for it. On X11 the clipboard is a selection that its owner hands over on request: a program
// that is busy, ending or gone quiet answers late or never, and a read that waits for it holds
// whatever waits. This reader asks over a display connection of its own for each read and gives
// up when the owner leaves a request unanswered for longer than the bound. Elsewhere (Wayland, offscreen) there is
// no such reader: the toolkit's clipboard is the only one.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win {

struct TSelectionContents {
    enum class TStatus {
        Read,         // the owner answered every request (a conversion it refused reads as none)
        NoOwner,      // nobody holds the selection: it is empty
        OwnerSilent,  // the owner did not answer within the bound
        Failed,       // the display could not be asked
    };
    TStatus Outcome = TStatus::Failed;  // not "Status": Xlib defines that name as a macro
    std::vector<std::string> Targets;         // what the owner offers (X atom names), in its order
    std::map<std::string, std::string> Data;  // the bytes of the targets read, by name
};

// Picks among the targets offered those to read, in the order to read them.
using TSelectionChooser = std::function<std::vector<std::string>(const std::vector<std::string>& offered)>;

class TSelectionReader {
public:
    virtual ~TSelectionReader() = default;

    // Asks the owner of `selection` ("CLIPBOARD" or "PRIMARY") for its targets, then for the
    // targets `choose` picks. The owner answers each request within `bound`, else it counts as
    // silent; data larger than one transfer comes in pieces (INCR), each of which must come
    // within `bound` of the one before. However steadily an owner answers, the read ends once
    // `limit` has passed since the call.
    virtual TSelectionContents Read(std::string_view selection, const TSelectionChooser& choose,
                                    std::chrono::milliseconds bound, std::chrono::milliseconds limit) = 0;
};

// The reader of the Qt platform `platformName` (QGuiApplication::platformName()) on the X display
// `displayName` (empty: $DISPLAY): one for "xcb"; nullptr elsewhere.
std::unique_ptr<TSelectionReader> CreateSelectionReader(std::string_view platformName, std::string displayName);

} // namespace win
