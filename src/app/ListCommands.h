#pragma once
// What the node-list extraction commands and the letter count decide, apart from any window: the
// list mode an extraction action asks for, which extraction actions carry the check mark for the
// list a notebook shows, and the letter count's pages and message.

#include "pages/NoteSheet.h"

#include <optional>
#include <string>
#include <string_view>

namespace orrelin {

// An extraction: the node list's mode and, in the icon mode, the icon (else -1).
struct R_ListChoice {
    int Mode = 0;
    int Icon = -1;
    friend bool operator==(const R_ListChoice&, const R_ListChoice&) = default;
};

// The extraction of the list action `name` with its image index `imageIndex`; nullopt for the
// actions that extract nothing (the list toggle, the column dialog, the scope choice) and for
// strangers. The icon actions list icon (image index - 9).
std::optional<R_ListChoice> ListChoiceOf(std::string_view name, int imageIndex);

// True for the eight icon actions acListExIcon1 .. acListExIcon8.
bool IsListIconAction(std::string_view name);

// Whether the list action carries the check mark while a notebook's list shows `shown` (nullopt:
// no notebook open). Actions without an extraction never do (the scope choice has its own mark).
bool ListActionChecked(std::string_view name, int imageIndex, const std::optional<R_ListChoice>& shown);

// Pages of 400 characters for a row count of 20-character rows: one up to 20 rows, then one more
// for every further 20 started.
int64_t LetterCountPages(int64_t rows);

// The counters of several texts added up.
R_TextCount& operator+=(R_TextCount& sum, const R_TextCount& count);

// " n 文字 / n バイト / n 論理行 / n 行(20文字/行) / n 頁(400文字)" (code page 932).
std::string LetterCountText(const R_TextCount& count);

} // namespace orrelin
