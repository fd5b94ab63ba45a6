#include "platform/browser/WebContext.h"

#include "platform/browser/EngineApi.h"
#include "platform/browser/EngineStart.h"
#include "platform/vcl/FontFaces.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QFile>
#include <QFontDatabase>
#include <QMimeDatabase>

namespace web {

namespace {

// The installed family the editors show the Windows face `face` in (the face itself or its
// stand-in), or nothing when neither is installed.
QString InstalledFamily(const char* face)
{
    const QString family = vcl::ResolveFontFamily(QString::fromUtf8(face));
    return QFontDatabase::hasFamily(family) ? family : QString();
}

} // namespace

TWebContext::TWebContext(QObject* parent) : QObject(parent)
{
    profile_ = Engine().NewProfile(this, [this](const QByteArray& encodedUrl) -> std::optional<R_Served> {
        const std::string url = UrlTextOf(encodedUrl);
        std::optional<R_WebContent> content;
        try {
            content = Serve(url);
        } catch (...) {
            // A node path that cannot be resolved serves nothing, whatever went wrong there.
            content.reset();
        }
        if (OnServed)
            OnServed(url, content);
        if (!content)
            return std::nullopt;
        std::string mime = content->MimeType;
        if (mime.empty()) {
            // Enough of the source for every signature the database knows.
            const std::string head =
                content->Bytes ? content->Bytes->Read(0, 4096).value_or(QByteArray()).toStdString() : std::string();
            mime = GuessMimeType(url, content->Bytes ? head : content->Data, content->File);
            if (content->NotebookText)
                mime = InCodePage932(mime);
        }
        return R_Served{QByteArray::fromStdString(mime), QByteArray::fromStdString(content->Data), win::SjisToQString(content->File),
                        content->Bytes};
    });
    // The engine's own default faces are Latin ones, which leave every kana and kanji to a
    // fallback face looked up run by run. Pages show in the faces a Japanese desktop's browser
    // defaults to, through the stand-ins the editors show those faces in.
    profile_->SetDefaultFonts(InstalledFamily("ＭＳ Ｐゴシック"), InstalledFamily("ＭＳ Ｐ明朝"),
                              vcl::ResolveFixedPitchFamily(QString::fromUtf8("ＭＳ ゴシック")));
}

TWebContext::~TWebContext() = default;

std::string TWebContext::PutDocument(std::string data, std::string mimeType)
{
    std::string url = kDocumentBase + std::to_string(++documentCount_);
    documents_[url] = R_WebContent{std::move(data), std::move(mimeType), {}, {}};
    return url;
}

void TWebContext::DropDocument(const std::string& url)
{
    documents_.erase(url);
}

bool TWebContext::HasDocument(const std::string& url) const
{
    return documents_.count(url) > 0;
}

std::optional<R_WebContent> TWebContext::Serve(const std::string& url) const
{
    if (const auto it = documents_.find(url); it != documents_.end())
        return it->second;
    if (OnServe)
        return OnServe(url);
    return std::nullopt;
}

std::string UrlTextOf(const QByteArray& encodedUrl)
{
    std::string utf8;
    utf8.reserve(static_cast<size_t>(encodedUrl.size()));
    for (qsizetype i = 0; i < encodedUrl.size(); ++i) {
        const char c = encodedUrl[i];
        if (c == '%' && i + 2 < encodedUrl.size()) {
            const int high = vcl::HexDigitValue(encodedUrl[i + 1]);
            const int low = vcl::HexDigitValue(encodedUrl[i + 2]);
            if (high >= 8 && low >= 0) {
                utf8 += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        utf8 += c;
    }
    return win::Utf8ToSjis(utf8);
}

std::string GuessMimeType(const std::string& url, const std::string& data, const std::string& file)
{
    const std::string::size_type slash = url.find_last_of("/:");
    const QString name = win::SjisToQString(slash == std::string::npos ? url : url.substr(slash + 1));
    QByteArray bytes = QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size()));
    if (!file.empty()) {
        // Enough of the file for every signature the database knows.
        QFile head(win::SjisToQString(file));
        bytes = head.open(QIODevice::ReadOnly) ? head.read(4096) : QByteArray();
    }
    const QMimeDatabase database;
    return database.mimeTypeForFileNameAndData(name, bytes).name().toStdString();
}

std::string InCodePage932(const std::string& mime)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(QString::fromStdString(mime));
    if (mime.rfind("text/", 0) != 0 && !type.inherits(QStringLiteral("text/plain")))
        return mime;
    return mime + ";charset=Shift_JIS";
}

}  // namespace web
