/*
 * Opens a mixer device and ties it to the Qt event loop. When a poll descriptor turns readable,
 * the device dispatches, and each notice it reports is re-posted and emitted as a line or control
 * signal.
 */
#include "MixerConnection.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

namespace velmor {

using namespace platform::mixer;

std::unique_ptr<MixerConnection> MixerConnection::open(const QString& device) {
    std::unique_ptr<MixerDevice> mixer;
    // Either an error code or an empty device gives null.
    if (OpenMixer(device.toStdString(), MixerBackend::Automatic, mixer) != kMixerNoError || !mixer) return nullptr;
    return std::unique_ptr<MixerConnection>(new MixerConnection(std::move(mixer)));
}

MixerConnection::MixerConnection(std::unique_ptr<MixerDevice> mixer) : mixer_(std::move(mixer)) {
    mixer_->setNoticeCallback([this](const MixerNotice& notice) {
        // Posted, so that it arrives after the call that caused it, and never after this object is gone.
        QTimer::singleShot(0, this, [this, notice] {
            if (notice.kind == MixerNotice::LineChange)
                emit lineChanged(notice.id);
            else
                emit controlChanged(notice.id);
        });
    });
    for (int fd : mixer_->pollDescriptors()) {
        // Each notifier is a child of this object, so it goes with the connection.
        auto* watch = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(watch, &QSocketNotifier::activated, this, [this] { mixer_->dispatch(); });
    }
}

// Unhooked first, so the device has no callback into an object being destroyed.
MixerConnection::~MixerConnection() { mixer_->setNoticeCallback({}); }

bool startMixerProgram(const QString& path, const QStringList& arguments) {
    const QFileInfo program(path);
    if (path.isEmpty() || !program.isFile() || !program.isExecutable()) return false;
    return QProcess::startDetached(program.absoluteFilePath(), arguments);
}

} // namespace velmor
