/*
 * Runs the uninstall behind a Yes/No dialog. No hides it and calls Terminate. Yes disables both
 * buttons, shows the progress window, then runs the desktop removal and uninstallFiles on a worker
 * thread while a local event loop keeps the GUI drawn. The worker sends progress back through
 * queued calls, so ProgressValue changes on the dialog's own thread. Once the thread ends, the
 * dialog reports success through Prompts and calls Terminate.
 */
#include "TDialogUninstall.h"

#include "DesktopIntegration.h"
#include "InstallFiles.h"
#include "ProgramPaths.h"
#include "ProgressWindow.h"
#include "Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

namespace velmor {

void uninstallFiles(const QString& folder, const std::function<void(int)>& step) {
    // The manifest is read before anything is deleted, because the manifest itself is removed
    // along with the files it lists.
    const QStringList installed = readManifest(folder + u'/' + QLatin1String(kInstallManifestName));
    const QString plugIn =
        QString::fromLatin1(ProgramPaths::kPlugInFolderName.data(), qsizetype(ProgramPaths::kPlugInFolderName.size()));
    const QString backend = QString::fromLatin1(ProgramPaths::kBackendFolderName.data(),
                                                qsizetype(ProgramPaths::kBackendFolderName.size()));
    // Settings by their known names; program files only where the install manifest lists them.
    QSet<QString> settings;
    // Only known names ending in .INI (any case) count as settings, and they are kept upper-cased
    // so that "velmor.ini" on disk matches "VELMOR.INI".
    for (const QString& name : knownFileNames())
        if (name.toUpper().endsWith(".INI")) settings.insert(name.toUpper());
    // Settings are looked for in the program folder and its two subfolders only, not deeper.
    for (const QString& sub : {folder, folder + u'/' + plugIn, folder + u'/' + backend}) {
        QSet<QString> deletable;
        // deletable keeps each name as it is spelled on disk, so DeleteKnownFiles gets the exact
        // file name while the match ignores case.
        for (const QString& name : QDir(sub).entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (settings.contains(name.toUpper())) deletable.insert(name);
        // With no move prefix and false, the matched settings are deleted rather than moved aside,
        // and the set limits the sweep to those names.
        DeleteKnownFiles(sub, {}, false, step, &deletable);
    }
    removeInstalledFiles(folder, installed + QStringList{QLatin1String(kInstallManifestName)});
    // QDir::rmdir removes only empty folders, so a folder still holding a user's file stays; the
    // subfolders go before the program folder.
    for (const QString& sub : {plugIn, backend}) QDir().rmdir(folder + u'/' + sub);
    QDir().rmdir(folder);
}

TDialogUninstall::TDialogUninstall(Prompts& prompts, QString programFile, ProgressWindow* progress, QWidget* parent)
    : QDialog(parent), prompts_(prompts), programFile_(std::move(programFile)), progress_(progress) {
    setObjectName("DialogUninstall");
    setWindowTitle(QStringLiteral("卸载"));
    // Terminate is a public member, so a caller can replace this default.
    Terminate = [](int code) { QCoreApplication::exit(code); };
    auto* label = new QLabel(QStringLiteral("真的要卸载Velmor吗？"), this);
    QFont font = label->font();
    font.setPixelSize(16);
    label->setFont(font);
    ButtonYes = new QPushButton(QStringLiteral("是"), this);
    ButtonYes->setObjectName("ButtonYes");
    ButtonNo = new QPushButton(QStringLiteral("否"), this);
    ButtonNo->setObjectName("ButtonNo");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label, 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonYes);
    buttons->addWidget(ButtonNo);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(ButtonYes, &QPushButton::clicked, this, &TDialogUninstall::ButtonYesClick);
    connect(ButtonNo, &QPushButton::clicked, this, &TDialogUninstall::ButtonNoClick);
}

void TDialogUninstall::ButtonNoClick() {
    hide();
    Terminate(0);
}

void TDialogUninstall::ButtonYesClick() {
    // Both buttons stay disabled while the nested event loop runs, so a second click cannot start
    // a second uninstall.
    ButtonYes->setEnabled(false);
    ButtonNo->setEnabled(false);
    ProgressValue = 0;
    if (progress_) progress_->ShowProgress(0, 100, QStringLiteral("正在卸装..."));
    const auto show = [this] {
        if (progress_) progress_->SetPosition(ProgressValue);
    };
    // The desktop's databases are remade by programs of the system, which on a busy machine take their time: the
    // work runs on a thread of its own while the event loop keeps the progress window drawn and answering, and the
    // program ends should its display go meanwhile.
    DesktopPlaces places = DesktopPlaces::current();
    QEventLoop loop;
    // The lambda captures locals by reference; they outlive it because this method waits for the
    // thread before returning.
    const std::unique_ptr<QThread> work(QThread::create([&] {
        {
            DesktopIntegration integration(std::move(places), programFile_);
            integration.removeAll();
        }
        QMetaObject::invokeMethod(this, [this, show] {
            ProgressValue += 20;
            show();
        });
        uninstallFiles(QFileInfo(programFile_).absolutePath(), [&](int) {
            QMetaObject::invokeMethod(this, [this, show] {
                ++ProgressValue;
                show();
            });
        });
    }));
    // The connection is made before start, so the quit cannot be missed by a thread that finishes
    // quickly.
    connect(work.get(), &QThread::finished, &loop, &QEventLoop::quit);
    work->start();
    loop.exec();
    // wait makes sure the thread has fully returned before unique_ptr destroys the QThread.
    work->wait();
    if (progress_) {
        progress_->SetPosition(100);
        QThread::msleep(100);
        progress_->HideProgress();
    }
    hide();
    // The success message comes before Terminate, so the user sees it before the process ends.
    prompts_.message(QString(), QStringLiteral("Velmor 卸装成功完成"), PromptIcon::None);
    Terminate(0);
}

} // namespace velmor
