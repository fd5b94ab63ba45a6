#pragma once
// The program's file dialogs read as the rest of the program, in Japanese, whatever the
// desktop's language: Qt's own dialog (not the desktop's) lists a folder's entries with their
// kind "フォルダー" and their dates as "2026/12/16 09:05", where Qt would take the English of its
// icon provider and the month names of the environment's locale; and the size, kind and date
// columns are as wide as what they show, rather than cut to "2…ト".

class QDateTime;
class QFileDialog;
class QString;

namespace vcl {

// How the file list shows an entry's date: year, month, day and time of day, in digits.
QString FileListDate(const QDateTime& when);
// How the file list names the kind of a folder.
QString FileListFolderKind();

// Gives `dialog` (Qt's own dialog, not the desktop's) the Japanese texts and the column widths
// above. Call it before the dialog shows.
void ShowFileListInJapanese(QFileDialog& dialog);

} // namespace vcl
