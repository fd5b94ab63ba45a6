#pragma once
// Reading a compiled help file: the objects it holds (pages, pictures, its contents and index
// files) through the system's CHM library, loaded at run time so that the program runs where the
// library is missing. Only what the help window needs: resolve and read an object by its path,
// list the paths, and the default topic, contents file and index file the file names itself.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace web {

// The CHM library's entries, loaded once for the program. Null when the library or one of its
// entries is missing.
class TChmLibrary {
public:
    static const TChmLibrary* Load();
    // The library's file name as the loader looks it up.
    static constexpr char kFileName[] = "libchm.so.1";

    struct Entries;
    const Entries& Get() const noexcept { return *entries_; }
    ~TChmLibrary();

private:
    TChmLibrary();
    std::unique_ptr<Entries> entries_;
};

// One entry of a help file's contents or index: the text shown and the page it leads to.
struct THelpLink {
    std::string Name;   // UTF-8
    std::string Local;  // a path inside the file, "/" first
    int Level = 0;      // nesting depth in the contents
};

class TChmFile {
public:
    // The file at `path` (a native path), or nullptr when the library is missing or the file is
    // no help file.
    static std::unique_ptr<TChmFile> Open(const std::string& path);
    ~TChmFile();
    TChmFile(const TChmFile&) = delete;
    TChmFile& operator=(const TChmFile&) = delete;

    // The bytes of the object at `path` ("/" first), nullopt when there is none.
    std::optional<std::string> Read(const std::string& path) const;
    // Every object path, in the file's order.
    std::vector<std::string> Paths() const;

    // The page the file opens at: the one its system record names, else its first page.
    std::string DefaultTopic() const;
    // The entries of its contents and index files (empty when it has none).
    std::vector<THelpLink> Contents() const;
    std::vector<THelpLink> Index() const;

private:
    struct Handle;
    explicit TChmFile(std::unique_ptr<Handle> handle);
    // The system record's text of `code` (0 contents file, 1 index file, 2 default topic).
    std::string SystemText(int code) const;
    std::vector<THelpLink> Sitemap(int code, const char* extension) const;

    std::unique_ptr<Handle> handle_;
};

// The links of a sitemap (the HTML of a contents or index file): each object of type
// "text/sitemap" with its "Name" and "Local" parameters, nested lists giving the level.
std::vector<THelpLink> ParseSitemap(const std::string& html);

// A path inside a help file made absolute and normal ("a/../b.htm" -> "/b.htm"); "" for a path
// that climbs out of the file.
std::string NormalHelpPath(const std::string& path);

} // namespace web
