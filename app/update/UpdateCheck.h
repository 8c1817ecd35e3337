#pragma once
// One query for the newest release: fetches the update file from the first address, or from the second when the
// first fails, and keeps it as update.ini in the given folder. No widgets: the dialog shows what it reports.
//
// Rules: only http and https addresses are fetched; redirects may not go from https to http; an answer above
// sizeCap bytes, an exchange with one address (connection, redirects and answer together) that takes longer than
// timeoutMs however steadily bytes come, a status other than 2xx or a file without a "Version" in its product section
// counts as a failure of that address. update.ini is replaced (atomically) only by an answer that
// was usable, so a failed query keeps the copy there was. A start while a query runs is ignored.

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>

class QNetworkReply;

namespace velmor {

struct UpdateSources {
    QUrl first;
    QUrl second;
    int timeoutMs = 15000;
    qint64 sizeCap = 64 * 1024;
};

// The build's two addresses.
UpdateSources defaultUpdateSources();

// What the update file says of the newest release.
struct UpdateAnswer {
    QString Version;
    QString Size;
    std::array<QString, 4> Address;
};

struct UpdateOutcome {
    bool ok = false;
    QString error; // why it failed, for the user
    UpdateAnswer answer;
};

class UpdateCheck : public QObject {
    Q_OBJECT
public:
    UpdateCheck(UpdateSources sources, QString folder, QObject* parent = nullptr);

    void start();
    bool running() const { return running_; }
    QString updateFile() const;

    // Reads an update file; false, with error set, when it holds no version of the product.
    static bool readAnswer(const QString& fileName, UpdateAnswer& answer, QString& error);

signals:
    // The download's status texts (the address being fetched, bytes received), for the status line.
    void status(const QString& text);
    void finished(const velmor::UpdateOutcome& outcome);

private:
    void fetch(int index);
    void fetched(int index, QNetworkReply* reply);
    void fail(int index, const QString& why);
    bool keep(const QByteArray& body, UpdateAnswer& answer, QString& error);

    UpdateSources sources_;
    QString folder_;
    QNetworkAccessManager network_;
    bool running_ = false;
    QString firstError_;
};

} // namespace velmor
