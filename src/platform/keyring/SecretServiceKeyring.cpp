#include "platform/keyring/SecretServiceKeyring.h"

#include "platform/win/Codepage932.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace win {

namespace {

TKeyringResult ResultOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return TKeyringResult::Ok;
    case QKeychain::EntryNotFound:
        return TKeyringResult::NotFound;
    default:
        return TKeyringResult::NotAvailable;
    }
}

// Runs `job` to its end (or the time limit) in a local event loop. The job may finish inside
// start() already, before the loop runs, so the end is recorded rather than only signalled.
TKeyringResult Run(QKeychain::Job& job, const std::string& key, int timeoutMs)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(SjisToQString(key));
    bool finished = false;
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job.start();
    if (!finished) {
        limit.start(timeoutMs);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return finished ? ResultOf(job.error()) : TKeyringResult::NotAvailable;
}

// A job that has not finished in time is still waiting on the bus; deleting it later, from the
// event loop, lets its pending answer find nothing instead of a freed object.
struct LaterDeleter {
    void operator()(QKeychain::Job* job) const { job->deleteLater(); }
};
template <typename Job>
using JobPtr = std::unique_ptr<Job, LaterDeleter>;

} // namespace

TKeyringResult TSecretServiceKeyring::Read(const std::string& service, const std::string& key, std::string& secret)
{
    secret.clear();
    if (QCoreApplication::instance() == nullptr)
        return TKeyringResult::NotAvailable;
    JobPtr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(SjisToQString(service)));
    const TKeyringResult result = Run(*job, key, timeoutMs_);
    if (result == TKeyringResult::Ok) {
        QByteArray data = job->binaryData();
        secret.assign(data.constData(), static_cast<size_t>(data.size()));
        data.fill('\0');
    }
    return result;
}

TKeyringResult TSecretServiceKeyring::Write(const std::string& service, const std::string& key, const std::string& secret)
{
    if (QCoreApplication::instance() == nullptr)
        return TKeyringResult::NotAvailable;
    JobPtr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(SjisToQString(service)));
    QByteArray data(secret.data(), static_cast<int>(secret.size()));
    job->setBinaryData(data);
    data.fill('\0');
    const TKeyringResult result = Run(*job, key, timeoutMs_);
    // A write never finds "no entry"; anything but success means the secret is not kept.
    return result == TKeyringResult::Ok ? result : TKeyringResult::NotAvailable;
}

TKeyringResult TSecretServiceKeyring::Delete(const std::string& service, const std::string& key)
{
    if (QCoreApplication::instance() == nullptr)
        return TKeyringResult::NotAvailable;
    JobPtr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(SjisToQString(service)));
    return Run(*job, key, timeoutMs_);
}

} // namespace win
