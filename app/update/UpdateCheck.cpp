/*
 * Runs one update query over Qt Network. start resets the state and fetches the first address.
 * fetched or fail then either reports success or moves on to the second address, and once the
 * second fails too, both errors are reported together. running_ stays true from start until
 * finished is emitted. Each reply gets its own timer, and the "timedOut" and "tooLarge" properties
 * let fetched tell an abort it caused from a network error. A body is parsed from a temporary copy
 * before it is written over update.ini.
 */
#include "UpdateCheck.h"

#include "FileOps.h"
#include "IniFile.h"
#include "ProductInfo.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>

namespace velmor {

namespace {

constexpr const char* kUpdateFileName = "update.ini";

// A relative path or an empty QUrl fails here, so no request is made for it.
bool fetchable(const QUrl& url) {
    return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
}

} // namespace

UpdateSources defaultUpdateSources() {
    return {QUrl(QString::fromUtf8(productUpdateAddress1())), QUrl(QString::fromUtf8(productUpdateAddress2()))};
}

UpdateCheck::UpdateCheck(UpdateSources sources, QString folder, QObject* parent)
    : QObject(parent), sources_(std::move(sources)), folder_(std::move(folder)) {
    network_.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

QString UpdateCheck::updateFile() const { return QDir(folder_).filePath(kUpdateFileName); }

void UpdateCheck::start() {
    if (running_) return;
    running_ = true;
    firstError_.clear();
    fetch(0);
}

void UpdateCheck::fetch(int index) {
    const QUrl& url = index == 0 ? sources_.first : sources_.second;
    if (!fetchable(url)) {
        fail(index, tr("地址无效：%1").arg(url.toString()));
        return;
    }
    QNetworkReply* reply = network_.get(QNetworkRequest(url));
    emit status(url.toString());
    // The limit holds for the whole exchange: a transfer timeout would start again with every byte, so a server that
    // sends one now and then could keep the check going for ever.
    auto* limit = new QTimer(reply);
    // Parenting the timer to the reply removes it along with the reply once fetched calls
    // deleteLater.
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, reply, [reply] {
        reply->setProperty("timedOut", true);
        reply->abort();
    });
    limit->start(sources_.timeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        // The size cap holds whatever the server announces.
        if (received > sources_.sizeCap || total > sources_.sizeCap) {
            reply->setProperty("tooLarge", true);
            reply->abort();
            return;
        }
        emit status(tr("已接收 %1 字节").arg(received));
    });
    connect(reply, &QNetworkReply::finished, this, [this, index, reply] { fetched(index, reply); });
}

void UpdateCheck::fetched(int index, QNetworkReply* reply) {
    reply->deleteLater();
    // These property checks come before the error check because an abort also sets
    // OperationCanceledError. Without them, the user would see that generic text instead of the
    // size or time reason.
    if (reply->property("tooLarge").toBool()) {
        fail(index, tr("回答超过 %1 字节").arg(sources_.sizeCap));
        return;
    }
    if (reply->property("timedOut").toBool()) {
        fail(index, tr("%1 毫秒内没有完成").arg(sources_.timeoutMs));
        return;
    }
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        fail(index, reply->errorString());
        return;
    }
    if (status < 200 || status > 299) {
        fail(index, tr("服务器回答 %1").arg(status));
        return;
    }
    // Reading at most sizeCap+1 bytes is enough to detect an oversized body. With the 64 KiB
    // default, a 65537-byte read fails here even if no progress signal caught it.
    QByteArray body = reply->read(sources_.sizeCap + 1);
    if (body.size() > sources_.sizeCap) {
        fail(index, tr("回答超过 %1 字节").arg(sources_.sizeCap));
        return;
    }
    UpdateAnswer answer;
    QString error;
    if (!keep(body, answer, error)) {
        fail(index, error);
        return;
    }
    running_ = false;
    emit finished({true, QString(), answer});
}

void UpdateCheck::fail(int index, const QString& why) {
    const QUrl& url = index == 0 ? sources_.first : sources_.second;
    QString text = url.toString() + ": " + why;
    if (index == 0) {
        // The first failure is kept rather than reported; it becomes the first line of the final
        // error if the second address fails too.
        firstError_ = text;
        fetch(1);
        return;
    }
    running_ = false;
    emit finished({false, firstError_ + "\n" + text, {}});
}

bool UpdateCheck::readAnswer(const QString& fileName, UpdateAnswer& answer, QString& error) {
    // readAnswer is static and reads whatever file it is given, here the scratch copy. Size and
    // any missing Address keys come back as empty strings.
    IniFile ini(fileName.toStdString());
    std::string version = ini.readString(kProductSection, "Version", "");
    if (version.empty()) {
        error = tr("回答中没有版本");
        return false;
    }
    answer.Version = QString::fromStdString(version);
    answer.Size = QString::fromStdString(ini.readString(kProductSection, "Size", ""));
    for (size_t i = 0; i < answer.Address.size(); ++i)
        answer.Address[i] =
            QString::fromStdString(ini.readString(kProductSection, "Address" + std::to_string(i + 1), ""));
    return true;
}

// Reads the answer from a scratch copy and replaces update.ini only when it is usable.
bool UpdateCheck::keep(const QByteArray& body, UpdateAnswer& answer, QString& error) {
    // The scratch file lives in the settings folder and is removed when scratch goes out of scope.
    // The flush is needed so that IniFile, which opens the file by name, sees the whole body.
    QTemporaryFile scratch(QDir(folder_).filePath("update.ini.XXXXXX"));
    if (!scratch.open() || scratch.write(body) != body.size() || !scratch.flush()) {
        error = tr("无法写入 %1").arg(updateFile());
        return false;
    }
    if (!readAnswer(scratch.fileName(), answer, error)) return false;
    std::string why;
    // The raw body is stored, not the parsed answer, so update.ini keeps exactly the bytes the
    // server sent.
    if (!platform::writeFileAtomic(updateFile().toStdString(), std::string_view(body.constData(), body.size()), &why)) {
        error = tr("无法写入 %1：%2").arg(updateFile(), QString::fromStdString(why));
        return false;
    }
    return true;
}

} // namespace velmor
