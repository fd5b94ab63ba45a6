#pragma once
// Favourites: a user-edited tree of folders and documents (a title and a file name, usually a
// notebook), kept in the ".fav" XML file beside the settings file. Menus and lists are built from
// it by myVCL/ui/FavoMenu; the tree of the favourites dialogs through FillTreeNode.

#include <QAction>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {
class TCustomImageList;
class TTreeNode;
} // namespace vcl

namespace orrelin {

class T_FavoItem {
public:
    T_FavoItem() = default;
    T_FavoItem(T_FavoItem&&) = default;
    T_FavoItem& operator=(T_FavoItem&&) = default;
    virtual ~T_FavoItem() = default;
    std::string Title;

    // The item's lines of the ".fav" file.
    virtual std::string GetXml() const = 0;
    virtual void Assign(const T_FavoItem& source) { Title = source.Title; }
    virtual std::unique_ptr<T_FavoItem> Clone() const = 0;
};

class T_FavoDoc : public T_FavoItem {
public:
    std::string FileName;

    std::string GetXml() const override;
    void Assign(const T_FavoItem& source) override;
    std::unique_ptr<T_FavoItem> Clone() const override;
};

// A folder: folders and documents mixed, in order.
class T_FavoNode : public T_FavoItem {
public:
    // What Find looks for.
    static constexpr int kFolders = 1;
    static constexpr int kDocuments = 2;

    // Folders nest without limit; none of these recurses per level.
    T_FavoNode() = default;
    T_FavoNode(T_FavoNode&&) noexcept;
    T_FavoNode& operator=(T_FavoNode&&) noexcept;
    ~T_FavoNode() override;

    int GetCount() const { return static_cast<int>(items_.size()); }
    T_FavoItem* GetItem(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    T_FavoItem* GetLast() const { return items_.empty() ? nullptr : items_.back().get(); }
    int AddDoc(const std::string& title, const std::string& fileName);
    int AddFolder(const std::string& title);
    void Move(int curIndex, int newIndex);
    void Delete(int index);
    void Clear();
    // The first item in order whose title equals `title` ignoring case: a folder (when sought) is
    // checked before its contents are searched (when recursive, and only when folders are sought).
    T_FavoItem* Find(std::string_view title, int kinds, bool recursive) const;

    std::string GetXml() const override;
    // Empties the folder and adds copies of the source folder's items, recursively.
    void Assign(const T_FavoItem& source) override;
    std::unique_ptr<T_FavoItem> Clone() const override;

protected:
    std::string ItemsXml() const;

private:
    std::vector<std::unique_ptr<T_FavoItem>> items_;
};

// The root folder, whose own title is not used.
class T_FavoTree : public T_FavoNode {
public:
    enum TImageKind { ikFolder = 0, ikOpenFolder = 1, ikDocument = 2 };
    // Called with the action or menu item of a document; its status tip holds the file name.
    using TExecute = std::function<void(QAction*)>;

    T_FavoTree() = default;
    T_FavoTree(T_FavoTree&&) noexcept;
    T_FavoTree& operator=(T_FavoTree&&) noexcept;
    ~T_FavoTree() override;

    std::string FileName;  // the ".fav" file last loaded or saved
    bool Modified = false;

    int GetImageIndex(TImageKind kind) const { return imageIndexes_[kind]; }
    void SetImageIndex(TImageKind kind, int index) { imageIndexes_[kind] = index; }
    const vcl::TCustomImageList* Images() const { return images_; }
    void SetImages(const vcl::TCustomImageList* images) { images_ = images; }
    // The actions of the documents of the last action menu built; the menu builder replaces them.
    const std::vector<std::unique_ptr<QAction>>& Actions() const { return actions_; }
    void SetActions(std::vector<std::unique_ptr<QAction>> actions) { actions_ = std::move(actions); }

    // Also copies the images and image indexes when the source is a tree.
    void Assign(const T_FavoItem& source) override;

    // Empties the tree and reads the file when it exists. Raises "ファイル内容が異常です。" for
    // another root, and the parser's errors as they come; the tree is empty then.
    void LoadFromFile(const std::string& fileName);
    // Remembers the name and replaces the file atomically.
    void SaveToFile(const std::string& fileName);
    void Save() { SaveToFile(FileName); }

    // Adds the items under `node` (which must not be nullptr). A folder's node holds the folder
    // (T_FavoNode*) as Data, `node` itself the tree; a document's node holds a string list whose
    // one line is the file name (std::shared_ptr<vcl::TStringList>). With `foldersOnly`, documents
    // are left out.
    void FillTreeNode(vcl::TTreeNode* node, bool foldersOnly);
    // The inverse: the items become the children of `node`.
    void LoadFromTreeNode(const vcl::TTreeNode* node);

private:
    std::vector<std::unique_ptr<QAction>> actions_;
    const vcl::TCustomImageList* images_ = nullptr;
    std::array<int, 3> imageIndexes_{};
};

// Adds the template folder and, inside it, the input-support folder.
class T_FavoTreeEx : public T_FavoTree {
public:
    // The first top-level folder titled "テンプレート", or nullptr.
    T_FavoNode* GetTemplateFolder() const;
    // The first folder titled "入力支援" inside the template folder, or nullptr.
    T_FavoNode* GetInputSupportFolder() const;
};

// The favourites' own unescaping of a title or file name read from the ".fav" file: "&quot;",
// "&lt;", "&gt;" and then "&amp;" become their characters, each over the whole text and stepping
// over double-byte characters; any other reference stays as it stands.
std::string FavoUnescape(std::string_view text);

} // namespace orrelin
