#pragma once
// What the pages of one notebook share in the embedded browser: a web profile of their own that
// keeps nothing on disk, and the handler that serves the "qon" and "node" schemes from that
// notebook alone. A page shown in one notebook's context never reaches another notebook's
// nodes, because each context asks only its own owner for content.

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace web {

class IProfile;
class IServedBytes;

// The bytes served for one URL, or the file (code page 932 path) that holds them, or the source
// they are read from by position (EngineApi.h), read as they are sent. An empty MIME type lets
// the handler judge the type from the name and the bytes. A file's text shows in the character
// set it declares (a meta element, a byte-order mark, an XML declaration) and in code page 932
// when it declares none; the notebook's own text is code page 932 whatever it declares.
struct R_WebContent {
    std::string Data;
    std::string MimeType;
    std::string File;
    bool NotebookText = false;  // Data is a node's text, not the bytes of a file
    std::shared_ptr<const IServedBytes> Bytes;
};

class TWebContext : public QObject {
    Q_OBJECT

public:
    explicit TWebContext(QObject* parent = nullptr);
    ~TWebContext() override;

    IProfile& Profile() const noexcept { return *profile_; }

    // A page written for the pane, served at the address returned ("qon://doc/" + a number)
    // until it is dropped.
    std::string PutDocument(std::string data, std::string mimeType);
    void DropDocument(const std::string& url);
    // The address of a page that PutDocument wrote, still kept.
    bool HasDocument(const std::string& url) const;
    static constexpr char kDocumentBase[] = "qon://doc/";

    // The content of a "node:" URL, or a "qon:" URL other than a written page (code page 932, as the page asked for it, with the
    // escapes of non-ASCII bytes undone). nullopt or unbound: the request fails as not found.
    std::function<std::optional<R_WebContent>(const std::string& url)> OnServe;
    // Every request once it is answered: its URL and what it was served (nullopt: it failed as
    // not found). For a diagnostic trace; unbound: nothing.
    std::function<void(const std::string& url, const std::optional<R_WebContent>& content)> OnServed;

private:
    std::optional<R_WebContent> Serve(const std::string& url) const;

    std::map<std::string, R_WebContent> documents_;
    int documentCount_ = 0;
    IProfile* profile_ = nullptr;  // a child of this
};

// The URL text a scheme handler hands on: the escapes of bytes 0x80 and above (the engine
// escapes every non-ASCII character as UTF-8) are undone and the result turned into code page
// 932; escapes of ASCII bytes ("%20") stay as they arrived.
std::string UrlTextOf(const QByteArray& encodedUrl);

// The MIME type of content without one: by the last path segment's extension, else by the
// bytes (the first of `file`'s when given). It names no character set.
std::string GuessMimeType(const std::string& url, const std::string& data, const std::string& file = {});
// `mime` with the code page 932 character set when it is a text type, which no declaration in
// the text overrides; any other type as it is.
std::string InCodePage932(const std::string& mime);

}  // namespace web
