#pragma once
// The program's file dialogs read as the rest of the program, in Japanese, whatever the
// desktop's language: Qt's own dialog (not the desktop's) lists a folder's entries with their
// sizes in the program's locale ("512 バイト"), their kind "フォルダー" and their dates as
// "2026/12/16 09:05", where Qt would take the units of the environment's locale, the English of
// its icon provider and the month names of the environment's locale; and the size, kind and date
// columns are as wide as what they show, rather than cut to "2…ト".

#include <QtGlobal>

class QDateTime;
class QFileDialog;
class QString;

namespace vcl {

// How the file list shows an entry's date: year, month, day and time of day, in digits.
QString FileListDate(const QDateTime& when);
// How the file list shows a file's size: in the program's locale (QLocale's default), as
// every other number of the program.
QString FileListSize(qint64 bytes);
// How the file list names the kind of a folder.
QString FileListFolderKind();

// Gives `dialog` (Qt's own dialog, not the desktop's) the Japanese texts and the column widths
// above. Call it before the dialog shows.
void ShowFileListInJapanese(QFileDialog& dialog);

} // namespace vcl
