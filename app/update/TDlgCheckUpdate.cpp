/*
 * Builds the update dialog and runs one check for each time the window is activated. Activation
 * clears the last result, asks the online probe, and only then starts the UpdateCheck. The check's
 * status texts go straight into the status label, and its finished signal lands in checked.
 * checked compares the answer's version with the build's own: it either reports the build as
 * newest or fills the four link labels, showing only http or https addresses that have a host. The
 * home-page link opens through the shell, and a failure to open it is reported through the prompts
 * object.
 */
#include "TDlgCheckUpdate.h"

#include "EngineCaptions.h"
#include "ProductInfo.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "THyperLink.h"
#include "VersionText.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkInformation>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmor {

// If no reachability backend is loaded and none can be loaded, this answers true, so the query
// still runs on a system without one. Only a known Disconnected state counts as offline.
bool systemSaysOnline() {
    if (!QNetworkInformation::instance() &&
        !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return true;
    return QNetworkInformation::instance()->reachability() != QNetworkInformation::Reachability::Disconnected;
}

TDlgCheckUpdate::TDlgCheckUpdate(Prompts& prompts, const QString& settingsFolder, UpdateSources sources,
                                 OnlineProbe online, QWidget* parent)
    : QDialog(parent), prompts_(prompts), check_(std::move(sources), settingsFolder),
      online_(online ? std::move(online) : OnlineProbe(systemSaysOnline)) {
    setObjectName("DlgCheckUpdate");
    setWindowTitle("检查新版本");
    auto* layout = new QVBoxLayout(this);

    LBState = new QLabel(this);
    LBState->setObjectName("LBState");
    LBState->setTextFormat(Qt::PlainText);
    LBState->setWordWrap(true);
    LBState->setMinimumWidth(360);
    layout->addWidget(LBState);

    // The system's searching animation stands as a busy bar.
    Animate1 = new QProgressBar(this);
    Animate1->setObjectName("Animate1");
    // A range of 0 to 0 makes the bar run an indeterminate busy animation instead of showing a
    // percentage.
    Animate1->setRange(0, 0);
    Animate1->setTextVisible(false);
    Animate1->hide();
    layout->addWidget(Animate1);

    for (size_t i = 0; i < HyperLinks.size(); ++i) {
        HyperLinks[i] = new THyperLink(this);
        HyperLinks[i]->setObjectName(QString("HyperLink%1").arg(i + 1));
        HyperLinks[i]->setTextFormat(Qt::PlainText);
        HyperLinks[i]->hide();
        layout->addWidget(HyperLinks[i]);
    }

    auto* home = new QHBoxLayout;
    Label1 = new QLabel("主页：", this);
    Label1->setObjectName("Label1");
    home->addWidget(Label1);
    HyperLink5 = new THyperLink(QString::fromUtf8(productHomePage()), this);
    HyperLink5->setObjectName("HyperLink5");
    HyperLink5->setTextFormat(Qt::PlainText);
    connect(HyperLink5, &THyperLink::clicked, this, &TDlgCheckUpdate::HyperLink5Click);
    home->addWidget(HyperLink5);
    home->addStretch();
    layout->addLayout(home);

    BtnOK = new QPushButton("关闭", this);
    BtnOK->setObjectName("BtnOK");
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    layout->addLayout(buttons);

    connect(&check_, &UpdateCheck::status, LBState, &QLabel::setText);
    connect(&check_, &UpdateCheck::finished, this, &TDlgCheckUpdate::checked);
}

void TDlgCheckUpdate::Execute() { exec(); }

bool TDlgCheckUpdate::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(e);
}

void TDlgCheckUpdate::FormActivate() {
    if (check_.running()) return;
    LBState->clear();
    for (THyperLink* link : HyperLinks) link->hide();
    Label1->setText("主页：");
    // Processing events here draws the cleared labels before the probe and the query run.
    QApplication::processEvents();
    if (!online_()) {
        LBState->setText("未连接到网络!");
        return;
    }
    LBState->setText("正在查询...");
    Animate1->show();
    check_.start();
}

void TDlgCheckUpdate::checked(const UpdateOutcome& outcome) {
    Animate1->hide();
    if (!outcome.ok) {
        LBState->setText("查询失败！\n" + outcome.error);
        return;
    }
    const UpdateAnswer& answer = outcome.answer;
    // Only an answer strictly newer than kProductVersionText offers links. An equal answer, or one
    // naming an older release, reports the build as newest and leaves every link label hidden, as
    // FormActivate left it.
    if (compareVersionTexts(answer.Version.toStdString(), kProductVersionText) <= 0) {
        LBState->setText(QString("目前的版本：%1已经是最新版本。").arg(kProductVersionText));
        return;
    }
    LBState->setText("找到新版本: " + answer.Version + " " + answer.Size);
    // All four labels are rewritten on every answer, so a link from an earlier answer never stays
    // shown beside a newer one.
    for (size_t i = 0; i < HyperLinks.size(); ++i) {
        const QString& address = answer.Address[i];
        QUrl url(address, QUrl::StrictMode);
        // Whatever else the answer names (files, programs, other schemes) is not offered.
        bool web = !address.isEmpty() && (url.scheme() == "http" || url.scheme() == "https") && !url.host().isEmpty();
        HyperLinks[i]->setText(address);
        // A rejected address still sets the label's text, but its URL is empty and the label stays
        // hidden.
        HyperLinks[i]->setUrl(web ? address : QString());
        HyperLinks[i]->setVisible(web);
    }
}

void TDlgCheckUpdate::HyperLink5Click() {
    if (!platform::shellOpenWebLink(HyperLink5->text()))
        prompts_.message(kErrorCaption, QString("无法打开%1主页").arg(kProductVersionText), PromptIcon::Error);
}

} // namespace velmor
