#pragma once
// The pictures of the main window's commands among the menu images: the index of each picture
// and their drawing. Indexes 9 to 20, 43, 44, 116, 117, 119, 125 to 151, 153 and 176 belong to
// the pictures the window addresses itself (MenuImages.h); the commands take the free ones.

#include "platform/vcl/ImgList.h"

namespace orrelin {

namespace img {
enum : int {
    FileNew = 0,
    FileOpen = 1,
    FileSave = 2,
    FileSaveAll = 3,
    FileClose = 4,
    FileReload = 5,
    FileExport = 6,
    FileImport = 7,
    FileProp = 8,

    EditCut = 21,
    EditCopy = 22,
    EditPaste = 23,
    EditUndo = 24,
    EditRedo = 25,
    EditDelete = 26,
    EditReadOnly = 27,
    EditReadFile = 28,
    EditSelectAll = 29,
    EditAttach = 30,
    EditPasteText = 31,
    EditSplit = 32,
    EditConcat = 33,
    EditNodeLink = 34,
    EditLetterConv = 35,
    EditClearFmt = 36,

    FindFirst = 37,
    FindNext = 38,
    FindPrev = 39,
    FindReplace = 40,
    FindGrep = 41,
    FindPage = 42,

    MovePrev = 45,
    MoveNext = 46,
    MoveNode = 47,

    RichBold = 48,
    RichItalic = 49,
    RichUnderline = 50,
    RichStrikeOut = 51,
    RichAlignLeft = 52,
    RichAlignCenter = 53,
    RichAlignRight = 54,
    RichBullets = 55,
    RichFont = 56,
    RichLarger = 57,
    RichSmaller = 58,
    RichIndentLeft = 59,
    RichUnindentLeft = 60,
    RichIndentRight = 61,
    RichUnindentRight = 62,
    RichParagraph = 63,
    RichLink = 64,
    RichTabSet = 65,

    NodeAdd = 66,
    NodeAddChild = 67,
    NodeUp = 68,
    NodeDown = 69,
    NodeLeft = 70,
    NodeRight = 71,
    NodeRename = 72,
    NodeSort = 73,
    NodeCheck = 74,
    NodePrev = 75,
    NodeNext = 76,
    NodeReadOnly = 77,

    MarkSet = 78,
    MarkNext = 79,
    MarkPrev = 80,

    ViewFolder = 81,
    ViewMemo = 82,
    ViewTreeAlign = 83,
    ViewWordWrap = 84,
    ViewRichMark = 85,
    ViewNodeDate = 86,
    ViewBrowser = 87,
    ViewStayOnTop = 88,
    ViewLock = 89,
    ViewExpands = 90,
    ViewCollapse = 91,

    ListVisible = 92,
    FavoAdd = 93,
    FavoEdit = 94,
    ToolOption = 95,
    ToolKeyBind = 96,
    ToolTitleDialog = 97,
    KeyRec = 98,
    KeyStop = 99,
    KeyPlay = 100,
    HelpContents = 101,
    HelpAbout = 102,
    MacExCalendar = 103,
    MacExNow = 104,
    FileExit = 105,

    // Pictures the window addresses itself and commands share.
    Lock = 43,
    TextColour = 44,
    TabGroup = 116,
    Tool = 117,
    Macro = 119,
    NodeColour = 153,
    BackColour = 176,
};
} // namespace img

// Puts the command pictures into `list` (which already has room for every index).
void AddCommandImages(vcl::TCustomImageList& list);

} // namespace orrelin
