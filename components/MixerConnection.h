#pragma once
// The Qt side of an open mixer, shared by the mixer controls: watches the mixer's poll descriptors in the event
// loop and hands every notice to its owner as a queued call, the way the mixer posted window messages, so a notice
// caused by the owner's own write arrives after the write has returned. Notices pending when the connection goes are
// dropped. open() answers null when there is no mixer.
// startMixerProgram starts the system mixer program only when the path is an executable file, with an argument
// vector and no shell; false when it did not start.

#include "Mixer.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace velmor {

class MixerConnection : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<MixerConnection> open(const QString& device);
    ~MixerConnection() override;

    platform::mixer::MixerDevice& device() { return *mixer_; }

signals:
    void lineChanged(quint32 lineId);
    void controlChanged(quint32 controlId);

private:
    explicit MixerConnection(std::unique_ptr<platform::mixer::MixerDevice> mixer);

    std::unique_ptr<platform::mixer::MixerDevice> mixer_;
};

bool startMixerProgram(const QString& path, const QStringList& arguments);

} // namespace velmor
