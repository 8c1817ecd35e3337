#pragma once
// "ACM 驱动列表": the machine's codecs as a tree. GStreamer plug-ins with audio codec, converter or filter elements
// stand for the drivers, their element classes for the support flags and the media types of their pads for the
// format tags. The registry is read off the UI thread while the progress window of the host shows; only the first
// 100 drivers can be asked for their About text, as there were never more driver slots.

#include "CodecRegistry.h"
#include "VelmorPlugInCommon.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace velmor {

class Prompts;

class TDlgMMInfo : public QDialog {
    Q_OBJECT
public:
    using RegistryReader = std::function<CodecRegistry()>;

    explicit TDlgMMInfo(Prompts& prompts, RegistryReader reader = readCodecRegistry, QWidget* parent = nullptr);

    static constexpr int kMaxDrivers = 100;

    // Fills the tree (progress through the callback), shows the dialog modally and returns 2.
    int Execute(TProgressProc ProgressCallback);
    // The filling alone, for callers that show the dialog themselves.
    bool Fill(TProgressProc ProgressCallback);

    QLabel* Label1;
    QTreeWidget* TreeView1;
    QPushButton *BtnAbout, *BtnConfig, *BtnHelp, *BtnOK;

signals:
    void helpRequested(int context);

private:
    void TreeView1Change(QTreeWidgetItem* item);
    void BtnAboutClick();

    Prompts& prompts_;
    RegistryReader reader_;
    CodecRegistry registry_;
    // Slot 0: the driver chosen in the tree; 1..100: the drivers in tree order.
    std::array<int, kMaxDrivers + 1> driverIds_{};
};

} // namespace velmor
