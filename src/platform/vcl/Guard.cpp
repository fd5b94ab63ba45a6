#include "platform/vcl/Guard.h"

#include "platform/vcl/Prompter.h"
#include "platform/win/Codepage932.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <exception>
#include <string>

namespace vcl {

using namespace win::literals;

namespace {

// The text of `error`, in code page 932.
std::string TextOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "予期しないエラーが発生しました。"_sj;
    }
}

// Where an exception goes that cannot be shown.
void WriteToErrorOutput(const std::exception_ptr& error) noexcept
{
    try {
        const std::string text = TextOf(error);
        if (!text.empty())
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         win::SjisToUtf8(text).c_str());
    } catch (...) {
        std::fputs("an exception went unreported\n", stderr);
    }
}

} // namespace

void HandleException() noexcept
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    // Set while a box tells of an exception: its own event loop may meet another one.
    thread_local bool reporting = false;
    const QCoreApplication* app = QCoreApplication::instance();
    if (reporting || !app || QThread::currentThread() != app->thread()) {
        WriteToErrorOutput(error);
        return;
    }
    reporting = true;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ShowException(e);
        } catch (...) {
            MessageDlg(TextOf(error), mtError, {mbOK});
        }
    } catch (...) {
        WriteToErrorOutput(error);
    }
    reporting = false;
}

} // namespace vcl
