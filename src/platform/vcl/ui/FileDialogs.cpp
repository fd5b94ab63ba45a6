#include "platform/vcl/ui/FileDialogs.h"

#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>

#include <algorithm>

namespace vcl {

namespace {

// The columns of Qt's file list.
constexpr int kSizeColumn = 1;
constexpr int kKindColumn = 2;
constexpr int kDateColumn = 3;

// The file list's texts that Qt takes from elsewhere than its translation, in Japanese.
class TJapaneseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == kSizeColumn && !files->isDir(source))
                return FileListSize(files->size(source));
            if (index.column() == kKindColumn && files->isDir(source))
                return FileListFolderKind();
            if (index.column() == kDateColumn)
                return FileListDate(files->lastModified(source));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Widens the size, kind and date columns to what they show whenever a folder has been listed
// or the dialog shows; lives as the dialog's child.
class TColumnFitter : public QObject {
public:
    TColumnFitter(QFileDialog& dialog, QTreeView& list) : QObject(&dialog), list_(list)
    {
        dialog.installEventFilter(this);
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            connect(files, &QFileSystemModel::directoryLoaded, this, [this] { Fit(); }, Qt::QueuedConnection);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            Fit();
        return false;
    }

private:
    void Fit()
    {
        QHeaderView& header = *list_.header();
        for (const int column : {kSizeColumn, kKindColumn, kDateColumn}) {
            if (header.isSectionHidden(column))
                continue;
            // Room for the cells' padding beside the widest text.
            const int wanted = std::max(header.sectionSizeHint(column), static_cast<const QAbstractItemView&>(list_).sizeHintForColumn(column)) +
                               list_.fontMetrics().averageCharWidth();
            if (header.sectionSize(column) < wanted)
                header.resizeSection(column, wanted);
        }
    }

    QTreeView& list_;
};

} // namespace

QString FileListDate(const QDateTime& when)
{
    return when.isValid() ? QLocale::c().toString(when, QStringLiteral("yyyy/MM/dd HH:mm")) : QString();
}

QString FileListSize(qint64 bytes) { return QLocale().formattedDataSize(bytes); }

QString FileListFolderKind() { return QStringLiteral("フォルダー"); }

void ShowFileListInJapanese(QFileDialog& dialog)
{
    dialog.setProxyModel(new TJapaneseFileColumns(&dialog));
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        new TColumnFitter(dialog, *list);
}

} // namespace vcl
