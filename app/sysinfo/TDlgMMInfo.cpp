/*
 * Shows the codec drivers of a CodecRegistry as a tree. Fill calls the reader on a worker thread
 * while a local event loop keeps the window alive, then builds one top-level item per driver with
 * its texts, support flags and format tags, reporting each step to an optional progress callback.
 * driverIds_ maps top-level row i to driver id i+1 in slot i+1, and slot 0 holds the selected
 * driver's id. TreeView1Change sets slot 0, and BtnAboutClick reads it to show that driver.
 */
#include "TDlgMMInfo.h"

#include "Prompts.h"

#include <QApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <set>
#include <thread>

namespace velmor {

namespace {

// The dialog's support flags from the element classes.
QStringList supportFlags(const CodecDriver& driver) {
    // A flag is set when any element's class has the word, so one driver can show several flags.
    bool codec = false, converter = false, filter = false;
    for (const CodecElement& e : driver.Elements) {
        codec |= e.Klass.find("Codec") != std::string::npos;
        converter |= e.Klass.find("Converter") != std::string::npos;
        filter |= e.Klass.find("Effect") != std::string::npos || e.Klass.find("Filter/Audio") != std::string::npos;
    }
    QStringList flags;
    if (codec) flags << "支持不同格式转换";
    if (converter) flags << "支持相同格式转换";
    if (filter) flags << "支持滤镜";
    return flags;
}

QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text});
    return item;
}

// Does nothing without a callback; the callback's result is ignored.
void progress(TProgressProc callback, int32_t command, void* data = nullptr, int32_t size = 0) {
    if (!callback) return;
    int32_t result = 0;
    callback(command, data, size, &result);
}

} // namespace

// The reader runs on a worker thread on each Fill, so it must not touch widgets.
TDlgMMInfo::TDlgMMInfo(Prompts& prompts, RegistryReader reader, QWidget* parent)
    : QDialog(parent), prompts_(prompts), reader_(std::move(reader)) {
    setObjectName("DlgMMInfo");
    setWindowTitle("ACM 驱动列表");
    resize(520, 480);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setTextFormat(Qt::PlainText);
    layout->addWidget(Label1);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->header()->hide();
    layout->addWidget(TreeView1);
    auto* buttons = new QHBoxLayout;
    BtnAbout = new QPushButton("关于", this);
    BtnAbout->setObjectName("BtnAbout");
    BtnConfig = new QPushButton("配置", this);
    BtnConfig->setObjectName("BtnConfig");
    BtnHelp = new QPushButton("说明", this);
    BtnHelp->setObjectName("BtnHelp");
    BtnOK = new QPushButton("关闭", this);
    BtnOK->setObjectName("BtnOK");
    for (QPushButton* b : {BtnAbout, BtnConfig, BtnHelp}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    layout->addLayout(buttons);
    // Stays off until a selected item maps to a driver id.
    BtnAbout->setEnabled(false);
    // GStreamer plug-ins have nothing to configure.
    BtnConfig->setEnabled(false);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { TreeView1Change(item); });
    connect(BtnAbout, &QPushButton::clicked, this, &TDlgMMInfo::BtnAboutClick);
    connect(BtnHelp, &QPushButton::clicked, this, [this] { emit helpRequested(1); });
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns 2 whichever way the dialog closes.
int TDlgMMInfo::Execute(TProgressProc ProgressCallback) {
    Fill(ProgressCallback);
    exec();
    return 2;
}

bool TDlgMMInfo::Fill(TProgressProc ProgressCallback) {
    // The wait cursor is restored on both return paths below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // GStreamer may scan its plug-ins for seconds: the window keeps painting meanwhile.
    QEventLoop wait;
    bool done = false;
    // The worker writes registry_, then queues the quit onto the UI thread where wait lives; join
    // below ensures it has finished before registry_ is read.
    std::thread worker([this, &wait, &done] {
        registry_ = reader_();
        QMetaObject::invokeMethod(&wait, [&wait, &done] {
            done = true;
            wait.quit();
        });
    });
    // done is set only on the UI thread, by the queued call, so this check cannot race the worker.
    if (!done) wait.exec();
    worker.join();

    TreeView1->clear();
    // Cleared ids keep entries from an earlier Fill from enabling About.
    driverIds_.fill(0);
    if (!registry_.Loaded) {
        Label1->setText(QString::fromStdString(registry_.Error));
        QApplication::restoreOverrideCursor();
        return false;
    }
    int count = int(registry_.Drivers.size());
    // Nano 0 adds " Retail"; the count is the number of plug-ins.
    Label1->setText(QString("GStreamer %1.%2.%3%4\n%5 codecs installed")
                        .arg(registry_.Major)
                        .arg(registry_.Minor)
                        .arg(registry_.Micro)
                        .arg(registry_.Nano == 0 ? " Retail" : "")
                        .arg(count));
    // The record stores the caption's pointer, so these bytes must live until the callback
    // returns.
    QByteArray caption = QString("ACM信息...").toUtf8();
    TProgressDlgShowRecord show{0, count, caption.constData()};
    progress(ProgressCallback, pcShow, &show, sizeof show);
    int counter = 0;
    for (const CodecDriver& driver : registry_.Drivers) {
        ++counter;
        progress(ProgressCallback, pcSetPosition, &counter, sizeof counter);
        // The top item shows the description, or the name when the description is empty.
        auto* top = new QTreeWidgetItem(TreeView1, QStringList{QString::fromStdString(
                                                       driver.Description.empty() ? driver.Name : driver.Description)});
        child(top, "简称:" + QString::fromStdString(driver.Name));
        QTreeWidgetItem* about = child(top, "说明");
        child(about, "版本:" + QString::fromStdString(driver.Version));
        child(about, "版权:" + QString::fromStdString(driver.Package.empty() ? driver.Origin : driver.Package));
        child(about, "许可:" + QString::fromStdString(driver.License));
        child(about, "功能:" + QString::fromStdString(driver.Description));
        child(about, QString("Driver Id : %1").arg(counter));
        // Driver ids are 1-based; drivers past kMaxDrivers get no id, so About stays disabled for
        // them.
        if (counter <= kMaxDrivers) driverIds_[size_t(counter)] = counter;
        QTreeWidgetItem* flags = child(top, "支持标志");
        for (const QString& flag : supportFlags(driver)) child(flags, flag);
        // Format tags: the media types of the pads, each with the pads that carry it.
        std::vector<std::string> tags;
        // Unique media types across all elements and pads, in first-seen order.
        for (const CodecElement& e : driver.Elements)
            for (const CodecPad& pad : e.Pads)
                if (std::find(tags.begin(), tags.end(), pad.MediaType) == tags.end()) tags.push_back(pad.MediaType);
        // A driver whose pads carry no media types gets no Format Tags node.
        if (tags.empty()) continue;
        QTreeWidgetItem* tagsNode = child(top, QString("Format Tags : %1").arg(tags.size()));
        for (size_t t = 0; t < tags.size(); ++t) {
            // The tag number in decimal and in four hex digits: the 11th tag shows "Tag : 11d
            // ($000b) audio/x-flac".
            QTreeWidgetItem* tag = child(tagsNode, QString("Tag : %1d ($%2) %3")
                                                       .arg(t + 1)
                                                       .arg(t + 1, 4, 16, QChar('0'))
                                                       .arg(QString::fromStdString(tags[t])));
            // Counts, from 0 for each tag, the pads of every element that carry this tag.
            int index = 0;
            for (const CodecElement& e : driver.Elements)
                for (const CodecPad& pad : e.Pads)
                    if (pad.MediaType == tags[t])
                        child(tag, QString("Index : %1, %2 (%3)")
                                       .arg(index++)
                                       .arg(QString::fromStdString(e.LongName.empty() ? e.Name : e.LongName))
                                       .arg(pad.Sink ? "sink" : "src"));
        }
        // Lets the window repaint and the progress dialog update while the tree grows.
        QApplication::processEvents();
    }
    progress(ProgressCallback, pcHide);
    QApplication::restoreOverrideCursor();
    return true;
}

void TDlgMMInfo::TreeView1Change(QTreeWidgetItem* item) {
    BtnAbout->setEnabled(false);
    if (!item) return;
    while (item->parent()) item = item->parent();
    int i = TreeView1->indexOfTopLevelItem(item);
    if (i < 0 || i >= kMaxDrivers) return;
    // Row i's id is in slot i+1; copying it to slot 0 marks it as the current driver.
    driverIds_[0] = driverIds_[size_t(i + 1)];
    BtnAbout->setEnabled(driverIds_[0] != 0);
}

void TDlgMMInfo::BtnAboutClick() {
    int id = driverIds_[0];
    // Valid ids run from 1 to the driver count; 0 means no driver is selected.
    if (id < 1 || id > int(registry_.Drivers.size())) return;
    const CodecDriver& driver = registry_.Drivers[size_t(id - 1)];
    prompts_.message(QString::fromStdString(driver.Name),
                     QString::fromStdString(driver.Description + "\n" + driver.Version + "\n" + driver.License + "\n" +
                                            driver.Origin));
}

} // namespace velmor
