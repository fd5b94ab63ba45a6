#pragma once
// The keystroke recorder: records the keystrokes that reach one control (an editor) with the
// Shift, Ctrl and Alt states held at each, plays them back to it later as synthesized key and
// input-method events, and keeps recordings as keystroke files (".key", code page 932 text, one
// record per line).
//
// A key press becomes a key-down record (its virtual-key code) followed by one character record
// per single-byte character it typed; a double-byte character, typed or committed by the input
// method, becomes one input-method record. A key is recorded when the control is asked whether it
// takes it before the shortcuts do, so that keys the window's commands use (Ctrl+C, Del) are
// recorded as well; played back, they reach those commands again the same way. Playback joins a
// key-down record and the character records after it into one key press again, so that each
// editor sees what it saw when the user typed.

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;

namespace orrelin {

// The message numbers of the records, as the keystroke file holds them.
inline constexpr uint32_t kKeyMacroImeChar = 0x0286;  // WM_IME_CHAR
inline constexpr uint32_t kKeyMacroKeyDown = 0xBD00;  // CN_KEYDOWN
inline constexpr uint32_t kKeyMacroChar = 0xBD02;     // CN_CHAR

struct TKeyMacroData {
    uint32_t Msg = 0;
    // Key-down: the virtual-key code; character: the byte, or lead byte * 256 + trail byte.
    uint16_t CharCode = 0;
    int32_t KeyData = 0;  // repeat count 1 and the scan code in bits 16 to 23
    // 0x80 while the key is down.
    uint8_t Shift = 0;
    uint8_t Ctrl = 0;
    uint8_t Alt = 0;
    bool operator==(const TKeyMacroData&) const = default;
};

using TKeyMacroDataList = std::vector<TKeyMacroData>;

// The keystroke-file text of the records: one line each, CR LF after each.
std::string WriteKeyMacroData(const TKeyMacroDataList& records);
// Reads keystroke-file text: on each line the first six integers are Msg, CharCode, KeyData,
// Shift, Ctrl and Alt; names and punctuation are not checked, everything from "//" on is a
// comment, lines without tokens make no record. False (and `records` untouched) for a line with
// fewer than six integers, a message this recorder does not make, a character code outside
// 0..65535 or a key state outside 0..255.
bool ReadKeyMacroData(std::string_view text, TKeyMacroDataList& records);

class TKeyMacro : public QObject {
public:
    enum TState : uint8_t { ksIdle = 0, ksRecording = 1, ksReady = 2, ksPlaying = 3 };

    explicit TKeyMacro(QObject* owner = nullptr);
    ~TKeyMacro() override;

    QObject* Control() const { return control_; }
    // Nothing for the same control. While recording the new control is watched instead; none
    // cancels the recording.
    void SetControl(QObject* control);
    uint8_t State() const { return state_; }
    const TKeyMacroDataList& Records() const { return records_; }

    // Needs a control and neither recording nor playing: the records are cleared.
    void StartRecording();
    // Only while recording: ready.
    void StopRecording();
    // Only while recording: idle, without records.
    void CancelRecording();
    // Needs ready, a control and a record: sends every record to the control, in order and
    // synchronously; ready again afterwards, also when a handler raised.
    void Play();
    // Only while playing: the replay stops after the keystroke being sent.
    void StopPlaying();
    // Stops recording or playing; idle, without records.
    void Clear();

    std::string WriteData() const { return WriteKeyMacroData(records_); }
    // Clears first; valid data gives ready (also without records), invalid data idle.
    bool ReadData(std::string_view text);
    // File errors raise; the outcome also shows in State.
    bool LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

    // Every change of State.
    std::function<void(TKeyMacro& sender)> OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetState(uint8_t state);
    void HookControl();
    void UnhookControl();
    void RecordKey(const QKeyEvent& event);
    void RecordInput(const QInputMethodEvent& event);
    // Sends the keystroke starting at record `index` to `target`; the index of its last record.
    size_t SendKeystroke(QObject& target, size_t index);

    QPointer<QObject> control_;
    QPointer<QObject> hooked_;
    // The key announced by the last shortcut check, recorded then; its key press, when the key
    // was no shortcut after all, is not recorded twice.
    struct PendingKey {
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool set = false;
    } pending_;
    TKeyMacroDataList records_;
    uint8_t state_ = ksIdle;
    bool destroying_ = false;
};

} // namespace orrelin
