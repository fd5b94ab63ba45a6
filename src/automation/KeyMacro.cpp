/*
 * Records the key and input-method events that reach one object, converts the records to and from
 * lines of text, and sends them back as new Qt events. Recording runs from eventFilter through
 * RecordKey or RecordInput into records_; playback runs from Play through SendKeystroke, which
 * reads the same list. ReadData fills that list from text instead. state_ ties these paths
 * together: the filter records in ksRecording, Play starts from ksReady, and a handler that
 * changes the state during playback ends the replay.
 */
#include "automation/KeyMacro.h"

#include "platform/vcl/ShortCuts.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <cctype>
#include <charconv>
#include <limits>

namespace orrelin {

namespace {

constexpr uint8_t kKeyDown = 0x80;

const char* NameOf(uint32_t msg)
{
    switch (msg) {
    case kKeyMacroImeChar: return "WM_IME_CHAR";
    case kKeyMacroKeyDown: return "CN_KEYDOWN";
    case kKeyMacroChar: return "CN_CHAR";
    default: return "";
    }
}

// The character of a character record for a human reader.
std::string Shown(uint16_t charCode)
{
    if (charCode >= 256)
        return {static_cast<char>(charCode >> 8), static_cast<char>(charCode & 0xFF)};
    if (charCode < 32)
        return "#" + std::to_string(charCode);
    return std::string(1, static_cast<char>(charCode));
}

// The integers of a line (a number is a run of digits, with a minus sign right before it), up
// to the comment; identifiers that hold digits are no numbers. A number outside 32 bits is 0.
std::vector<int64_t> IntegersOf(std::string_view line, bool& hasTokens)
{
    const size_t comment = line.find("//");
    if (comment != std::string_view::npos)
        line = line.substr(0, comment);
    std::vector<int64_t> numbers;
    hasTokens = false;
    size_t i = 0;
    while (i < line.size()) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c <= ' ') {
            ++i;
            continue;
        }
        hasTokens = true;
        // A whole identifier is skipped at once, so the digits in a name such as "F12" add no
        // number and can't shift the six fields.
        if (std::isalpha(c) || c == '_') {
            while (i < line.size() && (std::isalnum(static_cast<unsigned char>(line[i])) || line[i] == '_'))
                ++i;
            continue;
        }
        const bool minus = c == '-' && i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1]));
        if (!std::isdigit(c) && !minus) {
            ++i;
            continue;
        }
        const size_t start = i;
        i += minus ? 1 : 0;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            ++i;
        int64_t value = 0;
        const auto [end, error] = std::from_chars(line.data() + start, line.data() + i, value);
        // The upper limit is that of uint32_t, so KeyData may also be written unsigned: 4294967295
        // passes here and ReadKeyMacroData turns it into -1.
        if (error != std::errc() || value < std::numeric_limits<int32_t>::min()
            || value > std::numeric_limits<uint32_t>::max())
            value = 0;
        numbers.push_back(value);
    }
    return numbers;
}

bool KnownMessage(int64_t msg) { return msg == kKeyMacroImeChar || msg == kKeyMacroKeyDown || msg == kKeyMacroChar; }

uint8_t KeyState(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifier which)
{
    return (modifiers & which) ? kKeyDown : 0;
}

Qt::KeyboardModifiers ModifiersOf(const TKeyMacroData& record)
{
    Qt::KeyboardModifiers modifiers;
    if (record.Shift & kKeyDown)
        modifiers |= Qt::ShiftModifier;
    if (record.Ctrl & kKeyDown)
        modifiers |= Qt::ControlModifier;
    if (record.Alt & kKeyDown)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// The character of a character record as Qt text.
QString TextOf(uint16_t charCode)
{
    std::string bytes;
    if (charCode >= 256)
        bytes = {static_cast<char>(charCode >> 8), static_cast<char>(charCode & 0xFF)};
    else
        bytes = std::string(1, static_cast<char>(charCode));
    if (charCode < 0x80)
        return QString(QChar(charCode));  // control characters as they are
    return win::SjisToQString(bytes);
}

// What Qt names the key that types `c` alone; Qt's key codes of printable ASCII characters are
// those of their upper-case form.
int QtKeyOfChar(uint16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return std::toupper(c);
    return Qt::Key_unknown;
}

void SendKey(QObject& target, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
    QCoreApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, scanCode, 0, 0, text);
    QCoreApplication::sendEvent(&target, &release);
}

} // namespace

std::string WriteKeyMacroData(const TKeyMacroDataList& records)
{
    std::string text;
    for (const TKeyMacroData& r : records) {
        text += std::string(NameOf(r.Msg)) + ": " + std::to_string(r.Msg) + ", CharCode: " + std::to_string(r.CharCode)
                + ", KeyData: " + std::to_string(r.KeyData) + ", Shift: " + std::to_string(r.Shift)
                + ", Ctrl: " + std::to_string(r.Ctrl) + ", Alt: " + std::to_string(r.Alt);
        // The character goes after "//", where IntegersOf stops reading, so a typed digit can't be
        // taken for a field. A key-down record gets none, as its CharCode is a key code and not a
        // character.
        if (r.Msg != kKeyMacroKeyDown)
            text += " // " + Shown(r.CharCode);
        text += "\r\n";
    }
    return text;
}

bool ReadKeyMacroData(std::string_view text, TKeyMacroDataList& records)
{
    // Records gather in a local list that is moved out at the very end, so a bad line anywhere
    // leaves the caller's list as it was.
    TKeyMacroDataList read;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        bool hasTokens = false;
        const std::vector<int64_t> n = IntegersOf(text.substr(start, end - start), hasTokens);
        // CR LF counts as one line end, and so does a lone CR or LF. On a last line without one,
        // end is text.size() and start moves past it, which ends the loop.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        if (!hasTokens)
            continue;
        if (n.size() < 6 || !KnownMessage(n[0]) || n[1] < 0 || n[1] > 0xFFFF)
            return false;
        for (size_t i = 3; i < 6; ++i)
            if (n[i] < 0 || n[i] > 0xFF)
                return false;
        TKeyMacroData r;
        r.Msg = static_cast<uint32_t>(n[0]);
        r.CharCode = static_cast<uint16_t>(n[1]);
        r.KeyData = static_cast<int32_t>(static_cast<uint32_t>(n[2]));
        r.Shift = static_cast<uint8_t>(n[3]);
        r.Ctrl = static_cast<uint8_t>(n[4]);
        r.Alt = static_cast<uint8_t>(n[5]);
        read.push_back(r);
    }
    records = std::move(read);
    return true;
}

TKeyMacro::TKeyMacro(QObject* owner) : QObject(owner) {}

TKeyMacro::~TKeyMacro()
{
    destroying_ = true;
    UnhookControl();
}

void TKeyMacro::SetState(uint8_t state)
{
    // OnChange runs inside this call, and also when the state stays the same: Clear on an idle
    // recorder reports idle again.
    state_ = state;
    if (!destroying_ && OnChange)
        OnChange(*this);
}

void TKeyMacro::HookControl()
{
    // Drops a key left over from an earlier hook, which could otherwise swallow the first matching
    // key press on the new control.
    pending_ = {};
    if (control_) {
        control_->installEventFilter(this);
        hooked_ = control_;
    }
}

void TKeyMacro::UnhookControl()
{
    if (hooked_)
        hooked_->removeEventFilter(this);
    hooked_ = nullptr;
}

void TKeyMacro::SetControl(QObject* control)
{
    if (control == control_)
        return;
    // Outside recording the filter need not move, so the new pointer is enough. During playback,
    // Play goes on with the target it took at its start.
    if (state_ != ksRecording) {
        control_ = control;
        return;
    }
    UnhookControl();
    control_ = control;
    if (control_)
        HookControl();
    else
        CancelRecording();
}

void TKeyMacro::StartRecording()
{
    if (!control_ || state_ == ksRecording || state_ == ksPlaying)
        return;
    records_.clear();
    SetState(ksRecording);
    HookControl();
}

void TKeyMacro::StopRecording()
{
    if (state_ != ksRecording)
        return;
    SetState(ksReady);
    UnhookControl();
}

void TKeyMacro::CancelRecording()
{
    if (state_ != ksRecording)
        return;
    UnhookControl();
    records_.clear();
    SetState(ksIdle);
}

void TKeyMacro::StopPlaying()
{
    // The loop in Play tests the state after each keystroke and leaves when it finds ksReady; the
    // records stay for another replay.
    if (state_ == ksPlaying)
        SetState(ksReady);
}

void TKeyMacro::Clear()
{
    UnhookControl();
    records_.clear();
    SetState(ksIdle);
}

bool TKeyMacro::eventFilter(QObject* watched, QEvent* event)
{
    if (state_ != ksRecording || watched != hooked_)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        RecordKey(key);
        // For a key that is no shortcut, a KeyPress with the same key and modifiers follows and is
        // matched against this entry. For a shortcut none comes, and the entry stays until the
        // next check overwrites it.
        pending_ = {key.key(), key.modifiers(), true};
        break;
    }
    case QEvent::KeyPress: {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (pending_.set && pending_.key == key.key() && pending_.modifiers == key.modifiers())
            pending_.set = false;
        else
            RecordKey(key);
        break;
    }
    case QEvent::InputMethod:
        RecordInput(*static_cast<QInputMethodEvent*>(event));
        break;
    default:
        break;
    }
    return false;
}

void TKeyMacro::RecordKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    TKeyMacroData r;
    // Scan code 0x1E gives 1 | 0x1E0000 = 1966081; SendKeystroke gets it back with the opposite
    // shift.
    r.KeyData = static_cast<int32_t>(1 | ((event.nativeScanCode() & 0xFF) << 16));
    r.Shift = KeyState(modifiers, Qt::ShiftModifier);
    r.Ctrl = KeyState(modifiers, Qt::ControlModifier);
    r.Alt = KeyState(modifiers, Qt::AltModifier);
    const uint8_t vk = vcl::VirtualKeyOfQtKey(event.key(), modifiers & Qt::KeypadModifier);
    // A key without a virtual-key code makes no key-down record, yet the characters it typed are
    // still recorded and later played one by one.
    if (vk != 0) {
        r.Msg = kKeyMacroKeyDown;
        r.CharCode = vk;
        records_.push_back(r);
    }
    const std::string bytes = win::QStringToSjis(event.text());
    // r is reused, so each character record carries the scan code and key states of its key. The
    // step is one or two bytes: 0x82 0xA0 becomes one record with CharCode 0x82A0.
    for (size_t i = 0; i < bytes.size(); i += win::CharLengthAt(bytes, i)) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (win::CharLengthAt(bytes, i) == 2) {
            r.Msg = kKeyMacroImeChar;
            r.CharCode = static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[i + 1]));
        } else {
            r.Msg = kKeyMacroChar;
            r.CharCode = lead;
        }
        records_.push_back(r);
    }
}

void TKeyMacro::RecordInput(const QInputMethodEvent& event)
{
    // The input method's text comes without a key: the keys held now, as the keyboard has them.
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    const std::string bytes = win::QStringToSjis(event.commitString());
    // An event with an empty commit string, as during composition, makes no record. Longer text
    // makes one record per character, single-byte ones included, and each is later committed by
    // its own event.
    for (size_t i = 0; i < bytes.size(); i += win::CharLengthAt(bytes, i)) {
        TKeyMacroData r;
        r.Msg = kKeyMacroImeChar;
        r.KeyData = 1;
        r.CharCode = win::CharLengthAt(bytes, i) == 2
                         ? static_cast<uint16_t>(static_cast<unsigned char>(bytes[i]) << 8
                                                 | static_cast<unsigned char>(bytes[i + 1]))
                         : static_cast<unsigned char>(bytes[i]);
        r.Shift = KeyState(modifiers, Qt::ShiftModifier);
        r.Ctrl = KeyState(modifiers, Qt::ControlModifier);
        r.Alt = KeyState(modifiers, Qt::AltModifier);
        records_.push_back(r);
    }
}

size_t TKeyMacro::SendKeystroke(QObject& target, size_t index)
{
    // In each case below the record is read in full before an event goes out, because a handler
    // may call Clear and empty records_, which would leave r dangling.
    const TKeyMacroData& r = records_[index];
    const Qt::KeyboardModifiers modifiers = ModifiersOf(r);
    const auto scanCode = static_cast<quint32>((r.KeyData >> 16) & 0xFF);
    switch (r.Msg) {
    case kKeyMacroImeChar: {
        QInputMethodEvent input;
        input.setCommitString(TextOf(r.CharCode));
        QCoreApplication::sendEvent(&target, &input);
        return index;
    }
    case kKeyMacroKeyDown: {
        // The characters the key typed follow it.
        QString text;
        size_t last = index;
        // With a key-down record at index 4 and characters at 5 and 6, one press carries both
        // characters and 6 is returned, so Play continues at 7. A record of another kind ends the
        // run.
        while (last + 1 < records_.size() && records_[last + 1].Msg == kKeyMacroChar)
            text += TextOf(records_[++last].CharCode);
        bool keypad = false;
        const int key = vcl::QtKeyOfVirtualKey(static_cast<uint8_t>(r.CharCode), &keypad);
        SendKey(target, key ? key : Qt::Key_unknown, keypad ? modifiers | Qt::KeypadModifier : modifiers, scanCode,
                text);
        return last;
    }
    case kKeyMacroChar:
        SendKey(target, QtKeyOfChar(r.CharCode), modifiers, scanCode, TextOf(r.CharCode));
        return index;
    default:
        return index;
    }
}

void TKeyMacro::Play()
{
    if (state_ != ksReady || !control_ || records_.empty())
        return;
    // A handler may destroy the control or call SetControl during the replay. In the first case
    // this pointer turns null and ends the loop; in the second the remaining records still go to
    // the old control.
    const QPointer<QObject> target = control_;
    SetState(ksPlaying);
    try {
        for (size_t i = 0; i < records_.size() && target && state_ == ksPlaying; ++i)
            i = SendKeystroke(*target, i);
    } catch (...) {
        if (state_ == ksPlaying)
            SetState(ksReady);
        throw;
    }
    // A handler that called Clear has already made the state idle; setting ksReady without this
    // test would undo that.
    if (state_ == ksPlaying)
        SetState(ksReady);
}

bool TKeyMacro::ReadData(std::string_view text)
{
    // On success OnChange runs twice, first for idle and then for ready; on failure it runs for
    // idle alone.
    Clear();
    if (!ReadKeyMacroData(text, records_)) {
        records_.clear();
        return false;
    }
    SetState(ksReady);
    return true;
}

// The file is read before ReadData clears anything, so an error raised by the reading leaves
// records and state alone.
bool TKeyMacro::LoadFromFile(const std::string& fileName) { return ReadData(win::ReadFileBytes(fileName)); }

void TKeyMacro::SaveToFile(const std::string& fileName) const { win::WriteFileAtomic(fileName, WriteData()); }

} // namespace orrelin
